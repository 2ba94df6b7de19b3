#pragma once

#include "config/config_store.h"
#include "media/inspection_slot.h"
#include "platform/tool_runner.h"
#include "ui/common/services.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;

namespace corvane {

class HoverButton;
class ReadingPatience;
struct DemuxSetup;

// The chapter extraction window: pick an MP4 or MKV source (dialog or drop), pick the
// output text file, and extract the chapters with MP4Box or mkvextract.
class QuarlenWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 446;
    static constexpr int kHeight = 250;
    static inline const char* const kStartText =
        "Select \"Input\" or drag and drop a MKV or MP4 file to begin...";

    // The setup outlives the window; the tool paths are the ones read when it was created.
    QuarlenWindow(Services& services, DemuxSetup& setup, ConfigStore::ToolPaths tools,
                  QWidget* parent = nullptr);

    // Handles a source path from the dialog or a drop. The file is read on a worker;
    // what follows from it happens when the reading ends.
    void updateFileInput(const QString& path);
    QString statusText() const;
    // True while the source is being read or the chapters extracted.
    bool busy() const;
    // How long a source may be read before "Keep waiting?" is asked (for tests).
    void setPatienceMs(int ms);

  private:
    void buildControls();
    void chooseSource();
    void chooseOutput();
    void startJob();
    void takeInspection(const QString& path, const Inspection& result);
    void refuseExtension(const QString& path);
    void giveUpReading();

    Services& services_;
    DemuxSetup& setup_;
    ConfigStore::ToolPaths tools_;
    HoverButton* inputButton_ = nullptr;
    QLineEdit* inputEntry_ = nullptr;
    HoverButton* outputButton_ = nullptr;
    QLineEdit* outputEntry_ = nullptr;
    HoverButton* extractButton_ = nullptr;
    QLabel* status_ = nullptr;
    InspectionSlot* inspection_ = nullptr;
    ReadingPatience* patience_ = nullptr;
    std::unique_ptr<ToolRunHandle> extraction_; // destroyed with the window: the tool is ended
    bool extracting_ = false;
    QString statusBeforeReading_;
};

} // namespace corvane

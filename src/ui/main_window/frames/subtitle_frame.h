#pragma once

#include "mux/mux_setup.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;

namespace corvane {

class HoverButton;

// The " Subtitle " frame: one subtitle file with its language and title.
class SubtitleFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions(); // ".srt", ".idx", ".ttxt"

    SubtitleFrame(Services& services, MuxSetup& setup, QWidget* parent = nullptr);

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }

    void chooseSubtitleFile(); // "Open File"
    void takeDrop(const QString& dropText);
    void clearSubtitle(); // "X"
    void clearForReset();

  private:
    SubtitleTrackSetup& track();
    void handleSubtitlePath(const QString& path);

    Services& services_;
    MuxSetup& setup_;
    FileInputRow* row_;
    QComboBox* language_;
    QLineEdit* title_;
};

} // namespace corvane

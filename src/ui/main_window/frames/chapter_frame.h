#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QGroupBox>

class QCheckBox;
class QLineEdit;

namespace corvane {

class HoverButton;

// The " Chapter " frame: one OGG chapter text file, chosen, dropped or imported from
// the video, and the automatic import setting.
class ChapterFrame : public QGroupBox {
    Q_OBJECT
  public:
    static const QStringList& acceptedExtensions(); // ".txt"

    ChapterFrame(Services& services, MuxDocument& document, QWidget* parent = nullptr);

    HoverButton* inputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }
    QCheckBox* autoImportCheckbox() const { return autoImport_; }

    void chooseChapterFile();           // "Open File"
    void takePath(const QString& path); // a dropped file
    void clearChapter();                // "X"
    void clearForReset();
    // Shows the setup's chapter input, as it is.
    void showChapters(const MuxSetup& shown);
    // A chapter file the video's chapter dump wrote.
    void takeImportedChapters(const QString& chapterPath, const QString& videoFileName);

  private:
    void handleChapterPath(const QString& path);

    Services& services_;
    MuxDocument& document_;
    FileInputRow* row_;
    QCheckBox* autoImport_;
};

} // namespace corvane

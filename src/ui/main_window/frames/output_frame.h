#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QGroupBox>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class HoverButton;
class TagsWindow;

// The " Output " frame: where the muxed file goes.
class OutputFrame : public QGroupBox {
    Q_OBJECT
  public:
    OutputFrame(Services& services, MuxDocument& document, QWidget* parent = nullptr);

    HoverButton* outputButton() const { return row_->button(); }
    HoverButton* deleteButton() const { return row_->deleteButton(); }

    // Shows the setup's output (after the video set the default one).
    void showOutput();
    // The "Output" button: the save dialog.
    void chooseOutput();
    // The "X" button.
    void clearOutput();
    // Clear Inputs: field emptied, button locked, output removed (the quoted form stays).
    void clearForReset();
    // "Tags...": the output's tags and cover, in a window of their own.
    TagsWindow* openTagsWindow();

  private:
    Services& services_;
    MuxDocument& document_;
    FileInputRow* row_;
    QLabel* tagsSummary_ = nullptr;
    QPushButton* tagsButton_ = nullptr;
    QPointer<TagsWindow> tagsWindow_;
};

} // namespace corvane

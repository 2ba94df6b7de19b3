#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QGroupBox>

class QLineEdit;

namespace corvane {

class HoverButton;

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

  private:
    Services& services_;
    MuxDocument& document_;
    FileInputRow* row_;
};

} // namespace corvane

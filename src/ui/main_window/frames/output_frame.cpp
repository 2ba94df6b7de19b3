#include "ui/main_window/frames/output_frame.h"

#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QGridLayout>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

OutputFrame::OutputFrame(Services& services, MuxSetup& setup, QWidget* parent)
    : QGroupBox(QStringLiteral(" Output "), parent), services_(services), setup_(setup) {
    setAccessibleName(QStringLiteral("Output"));
    outputButton_ = fw::button(QStringLiteral("Output"), QStringLiteral("output_button"), this);
    outputButton_->setMinimumWidth(fw::characterWidth(outputButton_, 15));
    outputButton_->setEnabled(false);
    entry_ = fw::entry(QStringLiteral("output_entry"), QStringLiteral("Output path"), this, 39);
    entry_->setAcceptDrops(false); // the Output frame takes no drops
    deleteButton_ = fw::button(QStringLiteral("X"), QStringLiteral("delete_output_button"), this,
                               QStringLiteral("Remove output"));
    deleteButton_->setFixedWidth(fw::characterWidth(deleteButton_, 2) + 16);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    grid->setRowStretch(0, 1);
    fw::place(grid, outputButton_, 0, 0, 1, 1, {10, 10, 10, 5});
    fw::place(grid, entry_, 0, 1, 1, 3, {0, 10, 50, 5});
    fw::place(grid, deleteButton_, 0, 3, 1, 1, {10, 10, 10, 5}, Qt::AlignRight);

    connect(outputButton_, &QPushButton::clicked, this, &OutputFrame::chooseOutput);
    connect(deleteButton_, &QPushButton::clicked, this, &OutputFrame::clearOutput);
}

void OutputFrame::showOutput() {
    fw::setReadOnlyText(entry_, setup_.output.value_or(QString()));
}

void OutputFrame::chooseOutput() {
    const QString chosen = services_.dialogs.saveFile(window(), QStringLiteral("Select a Save Location"),
                                                      setup_.autofilesaveDirPath, setup_.autosavefilename,
                                                      QStringLiteral("MP4 (*.mp4)"), QStringLiteral(".mp4"));
    if (chosen.isEmpty())
        return;
    setup_.outputQuoted = quotedPath(chosen);
    setup_.output = chosen;
    showOutput();
}

void OutputFrame::clearOutput() {
    fw::setReadOnlyText(entry_, QString());
    // Removing an absent output ends the operation: the reminder shows once.
    if (!setup_.output)
        return;
    setup_.output.reset();
    services_.dialogs.information(window(), QStringLiteral("Information"),
                                  QStringLiteral("You must select an output for the program to continue"));
}

void OutputFrame::clearForReset() {
    fw::setReadOnlyText(entry_, QString());
    outputButton_->setEnabled(false);
    setup_.output.reset();
}

} // namespace corvane

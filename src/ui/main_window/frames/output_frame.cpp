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
    // The Output frame takes no drops: its row gets no drop routing.
    row_ = new FileInputRow({QStringLiteral("Output"), QStringLiteral("output_button"), QString(),
                             QStringLiteral("output_entry"), QStringLiteral("Output path"),
                             QStringLiteral("delete_output_button"), QStringLiteral("Remove output")},
                            this);
    row_->button()->setEnabled(false);

    QGridLayout* grid = fw::stretchingGrid(this, 4, 1);
    row_->placeInGrid(grid, 5);

    connect(row_->button(), &QPushButton::clicked, this, &OutputFrame::chooseOutput);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &OutputFrame::clearOutput);
}

void OutputFrame::showOutput() {
    fw::setReadOnlyText(row_->entry(), setup_.output.value_or(QString()));
}

void OutputFrame::chooseOutput() {
    const QString chosen = services_.dialogs.saveFile(window(), QStringLiteral("Select a Save Location"),
                                                      setup_.defaultOutputFolder, setup_.defaultOutputName,
                                                      QStringLiteral("MP4 (*.mp4)"), QStringLiteral(".mp4"));
    if (chosen.isEmpty())
        return;
    setup_.chooseOutput(chosen);
    showOutput();
}

void OutputFrame::clearOutput() {
    row_->clearPath();
    // Removing an absent output ends the operation: the reminder shows once.
    if (!setup_.output)
        return;
    setup_.output.reset();
    services_.dialogs.information(window(), QStringLiteral("Information"),
                                  QStringLiteral("You must select an output for the program to continue"));
}

void OutputFrame::clearForReset() {
    row_->clearPath();
    row_->button()->setEnabled(false);
    setup_.output.reset();
}

} // namespace corvane

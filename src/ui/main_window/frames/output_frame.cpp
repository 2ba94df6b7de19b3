#include "ui/main_window/frames/output_frame.h"

#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QGridLayout>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

OutputFrame::OutputFrame(Services& services, MuxDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral(" Output "), parent), services_(services), document_(document) {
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
    fw::setReadOnlyText(row_->entry(), document_.setup().output.value_or(QString()));
}

void OutputFrame::chooseOutput() {
    const QString chosen = services_.dialogs.saveFile(
        window(), QStringLiteral("Select a Save Location"), document_.setup().defaultOutputFolder,
        document_.setup().defaultOutputName, QStringLiteral("MP4 (*.mp4)"), QStringLiteral(".mp4"));
    if (chosen.isEmpty())
        return;
    document_.chooseOutput(chosen);
    showOutput();
}

void OutputFrame::clearOutput() {
    row_->clearPath();
    // Removing an absent output ends the operation: the reminder shows once.
    if (!document_.setup().output)
        return;
    document_.removeOutput();
    services_.dialogs.information(window(), QStringLiteral("Information"),
                                  QStringLiteral("You must select an output for the program to continue"));
}

void OutputFrame::clearForReset() {
    row_->clearPath();
    row_->button()->setEnabled(false);
    document_.removeOutput();
}

} // namespace corvane

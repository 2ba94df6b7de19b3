/*
 * Runs the " Output " group box: the output file row, whose button opens a save dialog and whose
 * "X" removes the chosen output, and a tags line summarising the output's tags beside a button
 * opening the tags window. Every change goes to the shared MuxDocument first and the field is then
 * refreshed from the document's setup, so the field always shows what the document holds. The
 * document's tagsChanged, videoChanged and reset signals keep the summary and the tags button's
 * enabled state in step.
 */
#include "ui/main_window/frames/output_frame.h"

#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/common/widget_helpers.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/tags/tags_window.h"
#include "util/paths.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    // The output button starts disabled, and clearForReset disables it again.
    row_->button()->setEnabled(false);

    QGridLayout* grid = fw::stretchingGrid(this, 4, 1);
    // Only one row stretches; the tags line below it in grid row 1 takes its natural height.
    row_->placeInGrid(grid, 5);

    connect(row_->button(), &QPushButton::clicked, this, &OutputFrame::chooseOutput);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &OutputFrame::clearOutput);

    // The tags a media library lists the output by, summed up in one line.
    auto* tagsRow = new QWidget(this);
    auto* tagsLine = new QHBoxLayout(tagsRow);
    tagsLine->setContentsMargins(0, 0, 0, 0);
    tagsButton_ = new QPushButton(QStringLiteral("Ta&gs..."), tagsRow);
    tagsButton_->setObjectName(QStringLiteral("tags_button"));
    tagsButton_->setAccessibleName(QStringLiteral("Tags"));
    tagsSummary_ = new QLabel(tagsRow);
    tagsSummary_->setObjectName(QStringLiteral("tags_summary_label"));
    widget_helpers::makeLiveLabel(tagsSummary_, QStringLiteral("Tags"));
    auto* tagsLabel = new QLabel(QStringLiteral("Tags:"), tagsRow);
    tagsLabel->setBuddy(tagsButton_);
    tagsLine->addWidget(tagsLabel);
    tagsLine->addWidget(tagsSummary_, 1);
    tagsLine->addWidget(tagsButton_);
    fw::place(grid, tagsRow, 1, 0, 1, 4, {10, 0, 10, 5});
    // Runs once now so the summary is filled before any tagsChanged arrives.
    const auto summarise = [this] {
        widget_helpers::setLiveText(tagsSummary_, tagsSummary(document_.setup().tags));
    };
    summarise();
    connect(&document_, &MuxDocument::tagsChanged, this, summarise);
    connect(tagsButton_, &QPushButton::clicked, this, &OutputFrame::openTagsWindow);
    // Like the other inputs, the tags wait for a video.
    const auto lockTags = [this] { tagsButton_->setEnabled(document_.setup().videoInput.has_value()); };
    // The Tags button is enabled exactly while the setup holds a video input, rechecked on each
    // video change and on reset.
    lockTags();
    connect(&document_, &MuxDocument::videoChanged, this, lockTags);
    connect(&document_, &MuxDocument::reset, this, lockTags);
}

TagsWindow* OutputFrame::openTagsWindow() {
    // tagsWindow_ is a QPointer, so a window already destroyed reads as null and is built anew; a
    // live one is shown again with its state intact.
    if (!tagsWindow_)
        tagsWindow_ = new TagsWindow(services_, document_, this);
    tagsWindow_->show();
    tagsWindow_->raise();
    tagsWindow_->activateWindow();
    return tagsWindow_;
}

void OutputFrame::showOutput() {
    fw::setReadOnlyText(row_->entry(), document_.setup().output.value_or(QString()));
}

void OutputFrame::chooseOutput() {
    const QString chosen = services_.dialogs.saveFile(
        window(), QStringLiteral("Select a Save Location"), document_.setup().defaultOutputFolder,
        document_.setup().defaultOutputName, QStringLiteral("MP4 (*.mp4)"), QStringLiteral(".mp4"));
    // An empty path means the dialog was cancelled; the document and field stay as they were.
    if (chosen.isEmpty())
        return;
    document_.chooseOutput(chosen);
    showOutput();
}

void OutputFrame::clearOutput() {
    // The field is emptied even when no output was set; only removing an existing output brings up
    // the reminder.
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
    // Unlike clearOutput, the reset shows no reminder and locks the button as well.
    row_->button()->setEnabled(false);
    document_.removeOutput();
}

} // namespace corvane

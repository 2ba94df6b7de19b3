#include "ui/main_window/frames/subtitle_frame.h"

#include "language/language_table.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

const QStringList& SubtitleFrame::acceptedExtensions() {
    static const QStringList extensions{QStringLiteral(".srt"), QStringLiteral(".idx"),
                                        QStringLiteral(".ttxt")};
    return extensions;
}

SubtitleFrame::SubtitleFrame(Services& services, MuxSetup& setup, QWidget* parent)
    : QGroupBox(QStringLiteral(" Subtitle "), parent), services_(services), setup_(setup) {
    setAccessibleName(QStringLiteral("Subtitle"));
    QWidget* page = fw::addPage(fw::frameNotebook(this), QStringLiteral("subtitle_track_page"),
                                QStringLiteral(" Track #1 "));

    row_ = new FileInputRow({QStringLiteral("Open File"), QStringLiteral("subtitle_input_button"),
                             QStringLiteral("Open subtitle file"), QStringLiteral("subtitle_input_entry"),
                             QStringLiteral("Subtitle input path"),
                             QStringLiteral("delete_subtitle_input_button"),
                             QStringLiteral("Remove subtitle input")},
                            page);
    row_->button()->setEnabled(false);
    language_ = fw::languageCombo(QStringLiteral("subtitle_language"), QStringLiteral("Subtitle language"),
                                  page, [this](const QString& code) { track().languageCode = code; });
    title_ =
        fw::titleEntry(QStringLiteral("subtitle_title_entrybox"), QStringLiteral("Subtitle title"), page);

    QGridLayout* grid = fw::stretchingGrid(page, 4, 3);
    grid->setContentsMargins(0, 0, 0, 0);
    row_->placeInGrid(grid, 5);
    fw::place(grid, new QLabel(QStringLiteral("Language:"), page), 1, 0, 1, 1, {10, 0, 10, 0}, Qt::AlignLeft);
    fw::place(grid, new QLabel(QStringLiteral("Subtitle Title:"), page), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 3, {10, 0, 10, 15});

    title_->setAcceptDrops(false);
    row_->routeDrops(page, [this](const QString& text) { takeDrop(text); });

    connect(row_->button(), &QPushButton::clicked, this, &SubtitleFrame::chooseSubtitleFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &SubtitleFrame::clearSubtitle);
    connect(title_, &QLineEdit::textChanged, this,
            [this](const QString& text) { track().titleCmdInput = titleOption(text); });
}

SubtitleTrackSetup& SubtitleFrame::track() {
    return setup_.subtitleTracks.front();
}

void SubtitleFrame::chooseSubtitleFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Supported Formats"), acceptedExtensions());
    if (!path.isEmpty())
        handleSubtitlePath(path);
}

void SubtitleFrame::takeDrop(const QString& dropText) {
    handleSubtitlePath(droppedPath(dropText));
}

void SubtitleFrame::handleSubtitlePath(const QString& path) {
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        language_->setCurrentIndex(0);
        fw::emptyIfEnabled(title_);
        track().input.reset();
        return; // the field stays enabled and empty
    }
    track().input = path;
    row_->showPath(path);
    title_->setEnabled(true);
}

void SubtitleFrame::clearSubtitle() {
    // Emptied option first: emptying a title field that holds text writes ":name="
    // back through the title handler, an empty field leaves the option empty.
    track().titleCmdInput.clear();
    row_->clearPath();
    fw::setReadOnlyText(title_, QString());
    if (!track().input)
        return; // nothing to remove: the language stays as chosen
    track().input.reset();
    language_->setCurrentIndex(0);
}

void SubtitleFrame::clearForReset() {
    track().titleCmdInput.clear();
    row_->clearPath();
    fw::setReadOnlyText(title_, QString());
    language_->setCurrentIndex(0);
    row_->button()->setEnabled(false);
    track().input.reset();
}

} // namespace corvane

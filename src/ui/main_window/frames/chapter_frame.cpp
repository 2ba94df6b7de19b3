/*
 * Builds the Chapter group box: a file row for one chapter file, plus a checkbox for automatic
 * import from the video whose state is kept in the config. Chosen or dropped files must pass the
 * row's admitPath check before they become the document's chapters. Chapters imported from the
 * video arrive through takeImportedChapters, which shows an "Imported chapters from" line instead
 * of a path. showChapters redraws the row from a whole setup, and clearForReset empties it and
 * disables "Open File".
 */
#include "ui/main_window/frames/chapter_frame.h"

#include "mux/input_kinds.h"

#include "config/config_store.h"
#include "ui/common/config_save_report.h"
#include "ui/common/hover_button.h"
#include "ui/common/theme.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

namespace {
// For example, "movie.mkv" gives: Imported chapters from: "movie.mkv".
QString importedText(const QString& videoFileName) {
    return QStringLiteral("Imported chapters from: \"%1\"").arg(videoFileName);
}
} // namespace

const QStringList& ChapterFrame::acceptedExtensions() {
    return corvane::acceptedExtensions(InputKind::Chapter);
}

ChapterFrame::ChapterFrame(Services& services, MuxDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral(" Chapter "), parent), services_(services), document_(document) {
    setAccessibleName(QStringLiteral("Chapter"));
    row_ =
        new FileInputRow({QStringLiteral("Open File"), QStringLiteral("chapter_input_button"),
                          QStringLiteral("Open chapter file"), QStringLiteral("chapter_input_entry"),
                          QStringLiteral("Chapter input path"), QStringLiteral("delete_chapter_input_button"),
                          QStringLiteral("Remove chapter input")},
                         this);
    // "Open File" starts disabled until it is enabled from outside this frame.
    row_->button()->setEnabled(false);

    autoImport_ = new QCheckBox(QStringLiteral("Automatically import chapter from video input"), this);
    autoImport_->setObjectName(QStringLiteral("auto_chap_import_checkbox"));
    autoImport_->setAccessibleName(autoImport_->text());
    styleCheckButton(autoImport_, 10);
    // Only "on" ticks it; any other stored value shows it unticked and acts as off.
    autoImport_->setChecked(services_.config.value(config_keys::kAutoChapterSection,
                                                   config_keys::kOptionKey) == QLatin1String("on"));

    QGridLayout* grid = fw::stretchingGrid(this, 4, 1);
    row_->placeInGrid(grid, 0);
    fw::place(grid, autoImport_, 1, 0, 1, 2, {10, 1, 10, 1}, Qt::AlignLeft);

    row_->routeDrops(this, [this](const QStringList& paths) { takePath(paths.front()); });

    connect(row_->button(), &QPushButton::clicked, this, &ChapterFrame::chooseChapterFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &ChapterFrame::clearChapter);
    // Only a user click saves; the setChecked call above does not emit clicked, so the stored
    // value is not rewritten at startup. The save result goes to reportConfigSave together with
    // this frame's window.
    connect(autoImport_, &QCheckBox::clicked, this, [this](bool on) {
        reportConfigSave(services_.config.saveChapImport(on ? QStringLiteral("on") : QStringLiteral("off")),
                         services_.config, services_.dialogs, window());
    });
}

void ChapterFrame::chooseChapterFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Chapters"), acceptedExtensions());
    if (!path.isEmpty())
        handleChapterPath(path);
}

void ChapterFrame::takePath(const QString& path) {
    handleChapterPath(path);
}

void ChapterFrame::handleChapterPath(const QString& path) {
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        // A refused path also drops whatever chapters the document held before.
        document_.removeChapters(true);
        return; // the field stays enabled and empty
    }
    // The user's own chapters replace the video's: the output is held to these.
    document_.setChapters(path);
    row_->showPath(path);
}

void ChapterFrame::takeImportedChapters(const QString& chapterPath, const QString& videoFileName) {
    // The field shows the import line rather than the chapter path, while the document keeps both
    // the path and the video's name.
    fw::setReadOnlyText(row_->entry(), importedText(videoFileName));
    document_.setImportedChapters(chapterPath, videoFileName);
}

void ChapterFrame::clearChapter() {
    row_->clearPath();
    document_.removeChapters();
}

void ChapterFrame::showChapters(const MuxSetup& shown) {
    // An import takes precedence in the display. A setup with both chapterInput and
    // chaptersImportedFrom shows the import line, and one with chapterInput alone shows its path.
    if (shown.chapterInput && shown.chaptersImportedFrom)
        fw::setReadOnlyText(row_->entry(), importedText(*shown.chaptersImportedFrom));
    else if (shown.chapterInput)
        row_->showPath(*shown.chapterInput);
    else
        row_->clearPath();
}

void ChapterFrame::clearForReset() {
    row_->clearPath();
    row_->button()->setEnabled(false);
    document_.removeChapters(true);
}

} // namespace corvane

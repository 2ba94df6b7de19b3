#include "ui/main_window/frames/chapter_frame.h"

#include "config/config_store.h"
#include "ui/common/dialogs.h"
#include "ui/common/drop_router.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

const QStringList& ChapterFrame::acceptedExtensions() {
    static const QStringList extensions{QStringLiteral(".txt")};
    return extensions;
}

ChapterFrame::ChapterFrame(Services& services, MuxSetup& setup, QWidget* parent)
    : QGroupBox(QStringLiteral(" Chapter "), parent), services_(services), setup_(setup) {
    setAccessibleName(QStringLiteral("Chapter"));
    inputButton_ = fw::button(QStringLiteral("Open File"), QStringLiteral("chapter_input_button"), this,
                              QStringLiteral("Open chapter file"));
    inputButton_->setMinimumWidth(fw::characterWidth(inputButton_, 15));
    inputButton_->setEnabled(false);
    entry_ = fw::entry(QStringLiteral("chapter_input_entry"), QStringLiteral("Chapter input path"), this, 39);
    deleteButton_ = fw::button(QStringLiteral("X"), QStringLiteral("delete_chapter_input_button"), this,
                               QStringLiteral("Remove chapter input"));
    deleteButton_->setFixedWidth(fw::characterWidth(deleteButton_, 2) + 16);

    autoImport_ = new QCheckBox(QStringLiteral("Automatically import chapter from video input"), this);
    autoImport_->setObjectName(QStringLiteral("auto_chap_import_checkbox"));
    autoImport_->setAccessibleName(autoImport_->text());
    autoImport_->setFocusPolicy(Qt::NoFocus);
    autoImport_->setFont(QFont(QStringLiteral("Helvetica"), 10));
    // Only "on" ticks it; any other stored value shows it unticked and acts as off.
    autoImport_->setChecked(services_.config.value(config_keys::kAutoChapterSection,
                                                   config_keys::kOptionKey) == QLatin1String("on"));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    grid->setRowStretch(0, 1);
    fw::place(grid, inputButton_, 0, 0, 1, 1, {10, 10, 10, 0});
    fw::place(grid, entry_, 0, 1, 1, 3, {0, 10, 50, 0});
    fw::place(grid, deleteButton_, 0, 3, 1, 1, {10, 10, 10, 0}, Qt::AlignRight);
    fw::place(grid, autoImport_, 1, 0, 1, 2, {10, 1, 10, 1}, Qt::AlignLeft);

    auto* drops = new DropRouter(this);
    entry_->setAcceptDrops(false); // let drops on the field reach the router
    const auto onDrop = [this](const QString& text) { takeDrop(text); };
    drops->addTarget(inputButton_, onDrop);
    drops->addTarget(entry_, onDrop);

    connect(inputButton_, &QPushButton::clicked, this, &ChapterFrame::chooseChapterFile);
    connect(deleteButton_, &QPushButton::clicked, this, &ChapterFrame::clearChapter);
    connect(autoImport_, &QCheckBox::clicked, this, [this](bool on) {
        services_.config.saveChapImport(on ? QStringLiteral("on") : QStringLiteral("off"));
    });
}

void ChapterFrame::chooseChapterFile() {
    const QString path =
        services_.dialogs.openFile(window(), QStringLiteral("Select A File"), QStringLiteral("/"),
                                   fw::dialogFilter(QStringLiteral("OGG"), acceptedExtensions()));
    if (!path.isEmpty())
        handleChapterPath(path);
}

void ChapterFrame::takeDrop(const QString& dropText) {
    handleChapterPath(droppedPath(dropText));
}

void ChapterFrame::handleChapterPath(const QString& path) {
    entry_->setEnabled(true);
    entry_->clear();
    if (!hasAcceptedExtension(path, acceptedExtensions())) {
        services_.dialogs.information(window(), QString::fromLatin1(kUnsupportedFileTitle),
                                      unsupportedFileMessage(path));
        setup_.chapterInput.reset();
        return; // the field stays enabled and empty
    }
    setup_.chapterInput = path;
    entry_->setText(path);
    entry_->setEnabled(false);
}

void ChapterFrame::takeImportedChapters(const QString& chapterPath, const QString& videoFileName) {
    fw::setReadOnlyText(entry_, QStringLiteral("Imported chapters from: \"%1\"").arg(videoFileName));
    setup_.chapterInput = chapterPath;
}

void ChapterFrame::clearChapter() {
    fw::setReadOnlyText(entry_, QString());
    setup_.chapterInput.reset();
}

void ChapterFrame::clearForReset() {
    fw::setReadOnlyText(entry_, QString());
    inputButton_->setEnabled(false);
    setup_.chapterInput.reset();
}

} // namespace corvane

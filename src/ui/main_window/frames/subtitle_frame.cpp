#include "ui/main_window/frames/subtitle_frame.h"

#include "language/language_table.h"
#include "ui/common/dialogs.h"
#include "ui/common/drop_router.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/paths.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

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
    auto* tabs = fw::notebook(this, 110);
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("subtitle_track_page"));
    tabs->addTab(page, QStringLiteral(" Track #1 "));

    inputButton_ = fw::button(QStringLiteral("Open File"), QStringLiteral("subtitle_input_button"), page,
                              QStringLiteral("Open subtitle file"));
    inputButton_->setMinimumWidth(fw::characterWidth(inputButton_, 15));
    inputButton_->setEnabled(false);
    entry_ =
        fw::entry(QStringLiteral("subtitle_input_entry"), QStringLiteral("Subtitle input path"), page, 39);
    deleteButton_ = fw::button(QStringLiteral("X"), QStringLiteral("delete_subtitle_input_button"), page,
                               QStringLiteral("Remove subtitle input"));
    deleteButton_->setFixedWidth(fw::characterWidth(deleteButton_, 2) + 16);
    language_ = fw::readOnlyCombo(LanguageTable::names(), QStringLiteral("subtitle_language"),
                                  QStringLiteral("Subtitle language"), page);
    title_ = fw::entry(QStringLiteral("subtitle_title_entrybox"), QStringLiteral("Subtitle title"), page);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);
    fw::place(grid, inputButton_, 0, 0, 1, 1, {10, 10, 10, 5});
    fw::place(grid, entry_, 0, 1, 1, 3, {0, 10, 50, 5});
    fw::place(grid, deleteButton_, 0, 3, 1, 1, {10, 10, 10, 5}, Qt::AlignRight);
    fw::place(grid, new QLabel(QStringLiteral("Language:"), page), 1, 0, 1, 1, {10, 0, 10, 0}, Qt::AlignLeft);
    fw::place(grid, new QLabel(QStringLiteral("Subtitle Title:"), page), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 3, {10, 0, 10, 15});

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 5, 10, 5);
    box->addWidget(tabs);

    auto* drops = new DropRouter(page);
    entry_->setAcceptDrops(false);
    title_->setAcceptDrops(false);
    const auto onDrop = [this](const QString& text) { takeDrop(text); };
    drops->addTarget(inputButton_, onDrop);
    drops->addTarget(entry_, onDrop);

    connect(inputButton_, &QPushButton::clicked, this, &SubtitleFrame::chooseSubtitleFile);
    connect(deleteButton_, &QPushButton::clicked, this, &SubtitleFrame::clearSubtitle);
    connect(title_, &QLineEdit::textChanged, this,
            [this](const QString& text) { setup_.subtitleTitleCmdInput = titleOption(text); });
}

QString SubtitleFrame::languageName() const {
    return language_->currentText();
}

void SubtitleFrame::chooseSubtitleFile() {
    const QString path = services_.dialogs.openFile(
        window(), QStringLiteral("Select A File"), QStringLiteral("/"),
        fw::dialogFilter(QStringLiteral("Supported Formats"), acceptedExtensions()));
    if (!path.isEmpty())
        handleSubtitlePath(path);
}

void SubtitleFrame::takeDrop(const QString& dropText) {
    handleSubtitlePath(droppedPath(dropText));
}

void SubtitleFrame::handleSubtitlePath(const QString& path) {
    entry_->setEnabled(true);
    entry_->clear();
    if (!hasAcceptedExtension(path, acceptedExtensions())) {
        services_.dialogs.information(window(), QString::fromLatin1(kUnsupportedFileTitle),
                                      unsupportedFileMessage(path));
        language_->setCurrentIndex(0);
        fw::emptyIfEnabled(title_);
        setup_.subtitleInput.reset();
        return; // the field stays enabled and empty
    }
    setup_.subtitleInput = path;
    entry_->setText(path);
    entry_->setEnabled(false);
    title_->setEnabled(true);
}

void SubtitleFrame::clearSubtitle() {
    // Emptied option first: emptying a title field that holds text writes ":name="
    // back through the title handler, an empty field leaves the option empty.
    setup_.subtitleTitleCmdInput.clear();
    fw::setReadOnlyText(entry_, QString());
    fw::setReadOnlyText(title_, QString());
    if (!setup_.subtitleInput)
        return; // nothing to remove: the language stays as chosen
    setup_.subtitleInput.reset();
    language_->setCurrentIndex(0);
}

void SubtitleFrame::clearForReset() {
    setup_.subtitleTitleCmdInput.clear();
    fw::setReadOnlyText(entry_, QString());
    fw::setReadOnlyText(title_, QString());
    language_->setCurrentIndex(0);
    inputButton_->setEnabled(false);
    setup_.subtitleInput.reset();
}

} // namespace corvane

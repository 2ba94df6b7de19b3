#include "quarlen_test_fixture.h"

#include "support/widgets/drop_simulator.h"

#include <QApplication>
#include <QGroupBox>

namespace corvane::testing {
namespace {

using Fixture = QuarlenTest;

TEST_F(Fixture, OpensOneWindowWithItsControlsInTheirFirstState) {
    QuarlenWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "chap_extract_win");
    EXPECT_EQ(window->windowTitle(), "Quarlen 1.0");
    EXPECT_EQ(window->size(), QSize(446, 250));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->findChild<QGroupBox*>()->title(), " Chapter Extraction ");

    EXPECT_TRUE(inputButton()->isEnabled());
    EXPECT_FALSE(outputButton()->isEnabled());
    EXPECT_FALSE(extractButton()->isEnabled());
    for (QLineEdit* entry : {inputEntry(), outputEntry()}) {
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_TRUE(entry->text().isEmpty());
    }
    EXPECT_EQ(status(), "Select \"Input\" or drag and drop a MKV or MP4 file to begin...");
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    EXPECT_EQ(inputEntry()->accessibleName(), "Chapter source path");
    EXPECT_EQ(outputEntry()->accessibleName(), "Chapter output path");

    // A second launch raises the open window instead of making another.
    launcher_->launch();
    EXPECT_EQ(launcher_->window(), window);
    int quarlenWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        quarlenWindows += qobject_cast<QuarlenWindow*>(w) != nullptr;
    EXPECT_EQ(quarlenWindows, 1);
}

TEST_F(Fixture, ReopenedWindowStartsFreshButKeepsTheSetup) {
    open();
    choose(path("with_chapters.mkv"));
    ASSERT_TRUE(extractButton()->isEnabled());
    launcher_->window()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(launcher_->window(), nullptr);

    open();
    EXPECT_FALSE(extractButton()->isEnabled());
    EXPECT_TRUE(outputEntry()->text().isEmpty());
    EXPECT_EQ(launcher_->setup().chapterSourceInput, path("with_chapters.mkv"));
    EXPECT_EQ(launcher_->setup().extensionType, ".mkv");
}

enum class Via { Dialog, Drop, DropOnButton };

struct SourceCase {
    const char* file; // copied from this medium...
    const char* name; // ...under this name
    Via via;
    const char* message; // "kind|title|text" of the box shown, "" for none
    bool accepted;
};

class SourceTest : public QuarlenTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTest, HandlesTheSourceByChaptersThenExtension) {
    const SourceCase& c = GetParam();
    const QString source = copyAs(QString::fromLatin1(c.file), QString::fromUtf8(c.name));
    QuarlenWindow* window = open();
    window->show();
    switch (c.via) {
    case Via::Dialog:
        choose(source);
        ASSERT_EQ(dialogs_.callsOf("open").size(), 1u);
        EXPECT_EQ(dialogs_.callsOf("open")[0].title, "Select A File");
        EXPECT_EQ(dialogs_.callsOf("open")[0].text, "/");
        EXPECT_EQ(dialogs_.callsOf("open")[0].filter, "Supported Formats (*.mp4 *.mkv)");
        break;
    case Via::Drop: // the entry is disabled: the window takes the drop for it
        ASSERT_TRUE(dropFiles(inputEntry(), {source}));
        settle();
        break;
    case Via::DropOnButton:
        ASSERT_TRUE(dropFiles(inputButton(), {source}));
        settle();
        break;
    }

    EXPECT_EQ(dialogs_.messageLog().join('\n'), QString::fromUtf8(c.message));
    EXPECT_EQ(launcher_->setup().chapterSourceInput, source);
    EXPECT_EQ(extractButton()->isEnabled(), c.accepted);
    EXPECT_EQ(outputButton()->isEnabled(), c.accepted);
    if (c.accepted) {
        const QString proposed =
            QDir::toNativeSeparators(path(QFileInfo(source).completeBaseName() + ".Extracted_Chapters.txt"));
        EXPECT_EQ(inputEntry()->text(), QDir::toNativeSeparators(source));
        EXPECT_EQ(outputEntry()->text(), proposed);
        EXPECT_EQ(launcher_->setup().outputQuoted, '"' + proposed + '"');
        EXPECT_EQ(status(), "Select Extract");
    } else {
        EXPECT_TRUE(inputEntry()->isEnabled());
        EXPECT_TRUE(inputEntry()->text().isEmpty());
        EXPECT_TRUE(outputEntry()->text().isEmpty());
        EXPECT_EQ(status(), QuarlenWindow::kStartText);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceTest,
    ::testing::Values(
        SourceCase{"with_chapters.mkv", "film.mkv", Via::Dialog, "", true},
        SourceCase{"with_chapters.mkv", "film two.mkv", Via::DropOnButton, "", true},
        SourceCase{"with_chapters.mp4", "film.mp4", Via::Drop, "", true},
        SourceCase{"with_chapters.mp4", "it's \"odd\" #1 100% $HOME Ünï.mp4", Via::Drop, "", true},
        SourceCase{"video.avi", "plain.avi", Via::Dialog, "error|Error|Input has no chapters", false},
        SourceCase{"chaptered_avi.avi", "chaptered.avi", Via::Drop,
                   "information|Input Not Supported|Try again with a supported file!\n\n"
                   "Unsupported file extension \".avi\"",
                   false},
        SourceCase{"with_chapters.mkv", "LOUD.MKV", Via::Dialog, "", true})); // either case

TEST_F(Fixture, SeveralDroppedFilesNameNoFileAndShowNothing) {
    open()->show();
    choose(path("with_chapters.mkv"));
    ASSERT_TRUE(dropFiles(inputEntry(), {path("with_chapters.mkv"), path("with_chapters.mp4")}));
    settle();
    EXPECT_TRUE(dialogs_.messageLog().isEmpty());
    EXPECT_TRUE(inputEntry()->isEnabled());
    EXPECT_TRUE(inputEntry()->text().isEmpty());
    // Nothing can be extracted from a source that names no file.
    EXPECT_FALSE(extractButton()->isEnabled());
    EXPECT_EQ(launcher_->setup().extensionType, ".mkv");
}

TEST_F(Fixture, FileWithoutChaptersAfterOneWithDisablesExtract) {
    open();
    choose(path("with_chapters.mkv"));
    const QString output = outputEntry()->text();
    choose(path("video.avi"));

    EXPECT_EQ(dialogs_.messageLog(), QStringList{"error|Error|Input has no chapters"});
    // Nothing of the earlier source runs on this one: mkvextract never sees the AVI.
    EXPECT_FALSE(extractButton()->isEnabled());
    EXPECT_TRUE(outputButton()->isEnabled());
    EXPECT_EQ(outputEntry()->text(), output);
    EXPECT_EQ(launcher_->setup().chapterSourceInput, path("video.avi"));
    EXPECT_EQ(launcher_->setup().extensionType, ".mkv");
    EXPECT_FALSE(QFile::exists(output));

    // A source with chapters makes it usable again.
    choose(path("with_chapters.mkv"));
    EXPECT_TRUE(extractButton()->isEnabled());
}

TEST_F(Fixture, OutputDialogStartsBesideTheSourceAndTakesTheChoice) {
    open();
    choose(path("with_chapters.mp4"));
    outputButton()->click(); // cancelled
    EXPECT_EQ(outputEntry()->text(), QDir::toNativeSeparators(path("with_chapters.Extracted_Chapters.txt")));

    dialogs_.saveAnswers.push_back(path("sub/../picked.txt"));
    outputButton()->click();
    const auto saves = dialogs_.callsOf("save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].title, "Select a Save Location");
    EXPECT_EQ(saves[1].text, dir_.path());
    EXPECT_EQ(saves[1].proposedName, "with_chapters.Extracted_Chapters");
    EXPECT_EQ(saves[1].filter, "ogg.txt (*.txt)");
    EXPECT_EQ(saves[1].defaultSuffix, ".txt");
    const QString chosen = QDir::toNativeSeparators(path("sub/../picked.txt"));
    EXPECT_EQ(outputEntry()->text(), chosen);
    EXPECT_FALSE(outputEntry()->isEnabled());
    EXPECT_EQ(launcher_->setup().outputQuoted, '"' + chosen + '"');
}

} // namespace
} // namespace corvane::testing

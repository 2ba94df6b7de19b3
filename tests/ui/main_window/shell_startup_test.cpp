#include "ui/main_window/shell_fixture.h"

#include "ui/command_viewer/command_viewer.h"
#include "ui/common/widget_helpers.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/tool_locator.h"
#include "ui/quarlen/quarlen_launcher.h"
#include "util/paths.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <functional>

namespace corvane::testing {
namespace {

const QString kIncludedMp4box =
    QStringLiteral("information|Info|Program will use the included \"MP4Box\" located "
                   "in the \"Apps\" folder");
const QString kIncludedMkvextract =
    QStringLiteral("information|Info|Program will use the included \"mkvextract\" "
                   "located in the \"Apps\" folder");
const QString kDownloadMp4box =
    QStringLiteral("error|Error!|Please download MP4Box and set path to MP4Box in the Options menu");
const QString kDownloadMkvextract =
    QStringLiteral("error|Error!|Please download mkvextract and set path to mkvextract in the Options menu");

// How the tools are found at start-up: boxes shown, pages opened, tool paths taken and
// what the file holds afterwards.
struct ToolCase {
    const char* name;
    std::function<void(ShellTest&)> prepare; // runs in the working folder before start-up
    QStringList boxes;                       // with {bin} for the PATH folder
    QStringList pages;                       // opened download pages, in order
    QString mp4box;                          // tool paths, {bin} and {work} expanded
    QString mkvextract;
};

class ShellToolLocation : public ShellTest, public ::testing::WithParamInterface<ToolCase> {
  public:
    QString expand(QString text) const {
        return text.replace(QStringLiteral("{bin}"), absolute(QStringLiteral("bin")))
            .replace(QStringLiteral("{lib}"), absolute(QStringLiteral("lib")))
            .replace(QStringLiteral("{work}"), absolute(QString()));
    }
};

const QString kMp4boxPage = toolDownloadPage(Tool::Mp4box).toString();
const QString kMkvextractPage = toolDownloadPage(Tool::Mkvextract).toString();

const ToolCase kToolCases[] = {
    {"FirstStartWithBothIncluded",
     [](ShellTest&) { ShellTest::includeBoth(); },
     {kIncludedMp4box, kIncludedMkvextract},
     {},
     QStringLiteral("\"Apps/mp4box/MP4Box\""),
     QStringLiteral("\"Apps/mkvextract/mkvextract\"")},
    {"NeitherToolAnywhere",
     [](ShellTest&) {},
     {kDownloadMp4box, kDownloadMkvextract},
     {kMp4boxPage, kMkvextractPage},
     QString(),
     QString()},
    {"ConfiguredPathsUsedAsWrittenSilently",
     [](ShellTest&) {
         ShellTest::placeMp4box(QStringLiteral("my tools/MP4Box"));
         ShellTest::placeMkvextract(QStringLiteral("mkvx"));
         ShellTest::writeText(
             "[mp4box_path]\npath = \"my tools/MP4Box\"\n\n[mkvextract_path]\npath = mkvx\n\n");
         // Included ones are there too and must not be preferred.
         ShellTest::includeBoth();
     },
     {},
     {},
     QStringLiteral("\"my tools/MP4Box\""),
     QStringLiteral("mkvx")},
    {"ConfiguredPathNamingNoFileFallsBackToIncluded",
     [](ShellTest&) {
         ShellTest::writeText(
             "[mp4box_path]\npath = \"gone/MP4Box\"\n\n[mkvextract_path]\npath = \"Apps\"\n\n");
         ShellTest::includeBoth();
     },
     {kIncludedMp4box, kIncludedMkvextract},
     {},
     QStringLiteral("\"Apps/mp4box/MP4Box\""),
     QStringLiteral("\"Apps/mkvextract/mkvextract\"")},
    {"FoundOnThePath",
     [](ShellTest&) {
         ShellTest::placeMp4box(QStringLiteral("bin/MP4Box"));
         ShellTest::placeMkvextract(QStringLiteral("bin/mkvextract"));
         ShellTest::usePathFolder(QStringLiteral("bin"));
     },
     {QStringLiteral(
          "information|Info|Program will use \"MP4Box\" found on the system PATH at \"{bin}/MP4Box\""),
      QStringLiteral("information|Info|Program will use \"mkvextract\" found on the system PATH at "
                     "\"{bin}/mkvextract\"")},
     {},
     QStringLiteral("\"{bin}/MP4Box\""),
     QStringLiteral("\"{bin}/mkvextract\"")},
    // An installed program's user has no "Apps" folder: the tools beside the program are
    // taken without a box, and a missing MKVToolNix is left to Quarlen to tell.
    {"InstalledToolsTakenSilently",
     [](ShellTest& t) {
         t.playInstalled();
         ShellTest::includeBoth();
     },
     {},
     {},
     QStringLiteral("\"{lib}/Apps/mp4box/MP4Box\""),
     QStringLiteral("\"{lib}/Apps/mkvextract/mkvextract\"")},
    {"InstalledWithoutMkvtoolnix",
     [](ShellTest& t) {
         t.playInstalled();
         ShellTest::placeMp4box(includedMp4boxPath());
     },
     {},
     {},
     QStringLiteral("\"{lib}/Apps/mp4box/MP4Box\""),
     QString()},
    {"OnlyMkvextractMissing",
     [](ShellTest&) { ShellTest::placeMp4box(includedMp4boxPath()); },
     {kIncludedMp4box, kDownloadMkvextract},
     {kMkvextractPage},
     QStringLiteral("\"Apps/mp4box/MP4Box\""),
     QString()},
};

TEST_P(ShellToolLocation, FindsToolsInOrderAndStoresWhatItFound) {
    const ToolCase& c = GetParam();
    c.prepare(*this);
    MainWindow& w = startWindow();

    QStringList expectedBoxes;
    for (const QString& box : c.boxes)
        expectedBoxes << expand(box);
    EXPECT_EQ(dialogs.messageLog(), expectedBoxes);

    // Each download page opens after its own box has been dismissed, not before.
    ASSERT_EQ(int(browser.opened.size()), c.pages.size());
    for (int i = 0; i < c.pages.size(); ++i) {
        EXPECT_EQ(browser.opened[i].url.toString(), c.pages[i]);
        const int boxIndex =
            expectedBoxes.indexOf(c.pages[i] == kMp4boxPage ? kDownloadMp4box : kDownloadMkvextract);
        EXPECT_EQ(browser.opened[i].boxesBefore, boxIndex + 1);
    }

    EXPECT_EQ(w.mp4boxPath(), expand(c.mp4box));
    EXPECT_EQ(w.mkvextractPath(), expand(c.mkvextract));
    EXPECT_EQ(config->mp4boxPath(), expand(c.mp4box));
    EXPECT_EQ(config->mkvextractPath(), expand(c.mkvextract));
    // Start-up goes on whatever was found.
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.panel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellToolLocation, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, FirstStartWritesTheCompletedFileWithDefaults) {
    includeBoth();
    MainWindow& w = startWindow();

    EXPECT_EQ(configBytes(),
              configText({QStringLiteral("\"Apps/mp4box/MP4Box\""),
                          QStringLiteral("\"Apps/mkvextract/mkvextract\""), QStringLiteral("Default"),
                          QStringLiteral("on"), QStringLiteral("on"), QStringLiteral("on")}));
    EXPECT_EQ(w.shellOption(), QStringLiteral("Default"));
    EXPECT_EQ(w.autoCloseOption(), QStringLiteral("on"));
    EXPECT_EQ(w.resetGuiOption(), QStringLiteral("on"));

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Corvane v1.11"));
    // 605 by 800, grown where the panel's controls need more room (large fonts) and
    // kept within the screen (the panel scrolls), centred.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize frame = w.frameGeometry().size() - w.size();
    const QSize expected = QSize(605, 800)
                               .expandedTo(w.panel()->minimumSizeHint())
                               .boundedTo(screen->availableGeometry().size() - frame);
    EXPECT_EQ(w.size(), expected);
    EXPECT_EQ(w.pos().x(), centredPosition(screen->size(), expected).x());
    EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry()));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(ShellTest, MissingIconStillStarts) {
    QFile::remove(QStringLiteral("Runtime/Images/corvane.png"));
    includeBoth();
    MainWindow& w = startWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    EXPECT_EQ(dialogs.messageLog(), QStringList({kIncludedMp4box, kIncludedMkvextract}));
}

TEST_F(ShellTest, UnwritableFileIsToldAndTheProgramGoesOnInMemory) {
    includeBoth();
    // A folder where the file should be: it can be neither read nor written.
    ASSERT_TRUE(QDir().mkpath(kDefaultConfigPath));
    MainWindow& w = startWindow();

    const QStringList log = dialogs.messageLog();
    ASSERT_GE(log.size(), 5);
    // The box says why: a folder stands where the file should be.
    EXPECT_TRUE(
        log.contains(QStringLiteral("information|Error|Could Not Write to config.ini file, delete and "
                                    "try again\n\n%1 could not be written: a folder has the file's name.")
                         .arg(QDir::toNativeSeparators(kDefaultConfigPath))))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(log.size() - 4),
              QStringList(
                  {kIncludedMp4box,
                   QStringLiteral("error|Error!|Could not save path to mp4box at \n\"Apps/mp4box/MP4Box\"\n "
                                  "please try again"),
                   kIncludedMkvextract,
                   QStringLiteral("error|Error!|Could not save path to mkvextract at "
                                  "\n\"Apps/mkvextract/mkvextract\"\n please try again")}));
    // The found path is used for this run all the same.
    EXPECT_EQ(w.mp4boxPath(), QStringLiteral("\"Apps/mp4box/MP4Box\""));
    EXPECT_EQ(w.shellOption(), QStringLiteral("Default"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ShellTest, MalformedFileIsReportedAndStartUpGoesOn) {
    includeBoth();
    writeText("stray line before any section\n[debug_option]\noption = Debug\n");
    MainWindow& w = startWindow();

    ASSERT_TRUE(config->problem().has_value());
    const auto errors = dialogs.callsOf(QStringLiteral("error"));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(dialogs.calls.front().kind, QStringLiteral("error"));
    EXPECT_EQ(errors.front().title, QStringLiteral("Error"));
    EXPECT_EQ(errors.front().text, config->problem()->describe());
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.panel(), nullptr);
}

} // namespace
} // namespace corvane::testing

namespace corvane::testing {
namespace {

TEST_F(ShellTest, OnlyVideoOpenFileAndRemoveButtonsStartEnabled) {
    includeBoth();
    MainWindow& w = startWindow();
    const auto buttons = w.findChildren<QPushButton*>();
    ASSERT_GE(buttons.size(), 12);
    for (QPushButton* b : buttons) {
        const bool expected = b->objectName() == QStringLiteral("input_button") ||
                              widget_helpers::withoutMnemonic(b->text()) == QStringLiteral("X");
        EXPECT_EQ(b->isEnabled(), expected) << b->objectName().toStdString();
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    }
}

TEST_F(ShellTest, MenusAndPanelReachTheirWindows) {
    includeBoth();
    MainWindow& w = startWindow();

    MuxDocument& document = w.panel()->document();
    document.openVideo(testMedia(QStringLiteral("video_only.mp4")));
    document.takeVideoTrack(1, FrameRate::fromText(QStringLiteral("25.000")));
    emit w.panel()->viewCommandRequested();
    ASSERT_NE(w.commandViewer()->window(), nullptr);
    EXPECT_TRUE(w.commandViewer()->window()->isVisible());

    trigger({QStringLiteral("Tools"), QStringLiteral("Quarlen")});
    ASSERT_NE(w.quarlenLauncher()->window(), nullptr);
    EXPECT_TRUE(w.quarlenLauncher()->window()->isVisible());

    trigger({QStringLiteral("Help"), QStringLiteral("About")});
    bool aboutShown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        aboutShown |= top->isVisible() && top->windowTitle() == QStringLiteral("About");
    EXPECT_TRUE(aboutShown);

    // File > Clear Inputs empties the panel's setup.
    trigger({QStringLiteral("File"), QStringLiteral("Clear Inputs")});
    EXPECT_FALSE(w.muxSetup().videoInput.has_value());
}

} // namespace
} // namespace corvane::testing

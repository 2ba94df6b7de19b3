/*
 * Tests the Options menu: the three radio cascades (shell mode, auto-close and reset GUI) and the
 * two tool-path dialogs. Each check compares the config file's bytes, which entries are checked
 * and what the window's getters return. The radio test runs its cases in order on one window, so
 * each row's expected file carries the state left by the rows before it. The set-path test is
 * parameterised over `kSetPathCases`, and each case scripts exactly one answer for the open
 * dialog.
 */
#include "ui/main_window/shell_fixture.h"

#include <QAction>

namespace corvane::testing {
namespace {

// The tool paths the file holds after `includeBoth`, stored with their quotes.
const QString kMp4box = QStringLiteral("\"Apps/mp4box/MP4Box\"");
const QString kMkvextract = QStringLiteral("\"Apps/mkvextract/mkvextract\"");

// Collects the texts whose action under Options > cascade > entry exists and is checked. A missing
// action is skipped, so a misspelt entry counts as unchecked instead of failing.
QStringList checkedEntries(MainWindow& w, const QString& cascade, const QStringList& entries) {
    QStringList out;
    for (const QString& entry : entries)
        if (QAction* a = w.menuAction({QStringLiteral("Options"), cascade, entry}); a && a->isChecked())
            out << entry;
    return out;
}

const QString kShell = QStringLiteral("Shell Options");
const QString kAutoClose = QStringLiteral("Auto-Close Progress Window On Completion");
const QString kResetGui = QStringLiteral("Reset GUI When Start Job Is Selected");
const QStringList kShellEntries{QStringLiteral("Progress Bars"), QStringLiteral("CMD Shell (Debug)")};
const QStringList kOnOff{QStringLiteral("On"), QStringLiteral("Off")};

// Each radio entry reaches the file at once and is the only one checked in its cascade.
struct RadioCase {
    QString cascade;
    QString entry;
    ConfigValues file;
};

TEST_F(ShellTest, RadioEntriesRoundTripThroughTheFile) {
    includeBoth();
    MainWindow& w = startWindow();
    // Each row's `ConfigValues` is the whole file after this trigger and all earlier ones. For
    // example, row two switches auto-close to "off" but keeps "Debug" from row one, and chapter
    // import stays at its default "on" throughout.
    const RadioCase cases[] = {
        {kShell,
         QStringLiteral("CMD Shell (Debug)"),
         {kMp4box, kMkvextract, QStringLiteral("Debug"), QStringLiteral("on"), QStringLiteral("on")}},
        {kAutoClose,
         QStringLiteral("Off"),
         {kMp4box, kMkvextract, QStringLiteral("Debug"), QStringLiteral("off"), QStringLiteral("on")}},
        {kResetGui,
         QStringLiteral("Off"),
         {kMp4box, kMkvextract, QStringLiteral("Debug"), QStringLiteral("off"), QStringLiteral("off")}},
        {kShell,
         QStringLiteral("Progress Bars"),
         {kMp4box, kMkvextract, QStringLiteral("Default"), QStringLiteral("off"), QStringLiteral("off")}},
        {kAutoClose,
         QStringLiteral("On"),
         {kMp4box, kMkvextract, QStringLiteral("Default"), QStringLiteral("on"), QStringLiteral("off")}},
        // Choosing the chosen entry again keeps it chosen.
        {kAutoClose,
         QStringLiteral("On"),
         {kMp4box, kMkvextract, QStringLiteral("Default"), QStringLiteral("on"), QStringLiteral("off")}},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE((c.cascade + " > " + c.entry).toStdString());
        trigger({QStringLiteral("Options"), c.cascade, c.entry});
        EXPECT_EQ(configBytes(), configText(c.file));
        // The shell cascade has its own two entries; the other two cascades share On/Off.
        const QStringList entries = c.cascade == kShell ? kShellEntries : kOnOff;
        EXPECT_EQ(checkedEntries(w, c.cascade, entries), QStringList{c.entry});
    }
    // The getters end with the last value each cascade was given: "Default" from row four, "on"
    // from row six and "off" from row three.
    EXPECT_EQ(w.shellOption(), QStringLiteral("Default"));
    EXPECT_EQ(w.autoCloseWindow().value(), QStringLiteral("on"));
    EXPECT_EQ(w.resetGuiOption(), QStringLiteral("off"));
}

TEST_F(ShellTest, StoredValuesCheckTheirEntriesAndUnknownOnesCheckNone) {
    includeBoth();
    // "sometimes" and "ON" match no entry, because "ON" differs in case from "On" and "off" is
    // checked only for an exact value. Neither cascade gets a check, yet the raw value is still
    // kept and written back.
    writeText("[debug_option]\noption = Debug\n\n[auto_close_progress_window]\noption = sometimes\n\n"
              "[reset_program_on_start_job]\noption = ON\n\n");
    MainWindow& w = startWindow();

    EXPECT_EQ(checkedEntries(w, kShell, kShellEntries), QStringList{QStringLiteral("CMD Shell (Debug)")});
    EXPECT_EQ(checkedEntries(w, kAutoClose, kOnOff), QStringList());
    EXPECT_EQ(checkedEntries(w, kResetGui, kOnOff), QStringList());
    EXPECT_EQ(w.shellOption(), QStringLiteral("Debug"));
    EXPECT_EQ(w.autoCloseWindow().value(), QStringLiteral("sometimes"));
    // Written back unchanged, in the order read, the missing sections after them.
    EXPECT_EQ(configBytes(), QByteArray("[debug_option]\noption = Debug\n\n"
                                        "[auto_close_progress_window]\noption = sometimes\n\n"
                                        "[reset_program_on_start_job]\noption = ON\n\n"
                                        "[mp4box_path]\npath = \"Apps/mp4box/MP4Box\"\n\n"
                                        "[mkvextract_path]\npath = \"Apps/mkvextract/mkvextract\"\n\n"
                                        "[auto_chapter_import]\noption = on\n\n"));
}

TEST_F(ShellTest, AutoCloseSettingAndMenuFollowEachOther) {
    includeBoth();
    MainWindow& w = startWindow();

    // A progress window's check button writes the shared setting; the menu follows.
    w.autoCloseWindow().setValue(QStringLiteral("off"));
    EXPECT_EQ(checkedEntries(w, kAutoClose, kOnOff), QStringList{QStringLiteral("Off")});
    w.autoCloseWindow().setValue(QStringLiteral("neither"));
    EXPECT_EQ(checkedEntries(w, kAutoClose, kOnOff), QStringList());

    trigger({QStringLiteral("Options"), kAutoClose, QStringLiteral("On")});
    EXPECT_EQ(w.autoCloseWindow().value(), QStringLiteral("on"));
    // A menu choice reaches both the shared setting and the file.
    EXPECT_TRUE(configBytes().contains("[auto_close_progress_window]\noption = on\n"));
}

// The tool path dialogs: what the dialog is asked, which path is used afterwards and
// what the file holds.
struct SetPathCase {
    const char* name;
    QString entry;
    // An empty answer stands for a cancelled dialog, which leaves the old path in use and stored.
    QString chosen; // "" = cancelled
    QString expectedTitle;
    QString expectedFilter;
    QString usedPath;   // the tool path afterwards
    QString storedPath; // in the file afterwards
};

// Adds gtest parameters to the shell fixture so each `SetPathCase` runs in a fresh window.
class ShellSetPath : public ShellTest, public ::testing::WithParamInterface<SetPathCase> {};

// Chosen paths are used and stored wrapped in quotes. The space in "/opt/gpac bin" shows the
// quoting keeps such a path whole.
const SetPathCase kSetPathCases[] = {
    {"Mp4boxChosen", QStringLiteral("Set path to MP4Box"), QStringLiteral("/opt/gpac bin/MP4Box"),
     QStringLiteral("Select Location to \"MP4Box\""), QStringLiteral("MP4Box (MP4Box)"),
     QStringLiteral("\"/opt/gpac bin/MP4Box\""), QStringLiteral("\"/opt/gpac bin/MP4Box\"")},
    {"Mp4boxCancelled", QStringLiteral("Set path to MP4Box"), QString(),
     QStringLiteral("Select Location to \"MP4Box\""), QStringLiteral("MP4Box (MP4Box)"), kMp4box, kMp4box},
    // A lone "%" cannot be stored, but the MP4Box path is used for this run.
    {"Mp4boxWithPercent", QStringLiteral("Set path to MP4Box"), QStringLiteral("/opt/100%/MP4Box"),
     QStringLiteral("Select Location to \"MP4Box\""), QStringLiteral("MP4Box (MP4Box)"),
     QStringLiteral("\"/opt/100%/MP4Box\""), kMp4box},
    {"MkvextractChosen", QStringLiteral("Set path to mkvextract"), QStringLiteral("/opt/mkv/mkvextract"),
     QStringLiteral("Select Location to \"mkvextract\""), QStringLiteral("mkvextract (mkvextract)"),
     QStringLiteral("\"/opt/mkv/mkvextract\""), QStringLiteral("\"/opt/mkv/mkvextract\"")},
    {"MkvextractCancelled", QStringLiteral("Set path to mkvextract"), QString(),
     QStringLiteral("Select Location to \"mkvextract\""), QStringLiteral("mkvextract (mkvextract)"),
     kMkvextract, kMkvextract},
    // The mkvextract path only reaches its window through the file, so it is not taken.
    {"MkvextractWithPercent", QStringLiteral("Set path to mkvextract"), QStringLiteral("/opt/50%/mkvextract"),
     QStringLiteral("Select Location to \"mkvextract\""), QStringLiteral("mkvextract (mkvextract)"),
     kMkvextract, kMkvextract},
};

TEST_P(ShellSetPath, ChoosesUsesAndStores) {
    const SetPathCase& c = GetParam();
    includeBoth();
    MainWindow& w = startWindow();
    dialogs.calls.clear();
    // One answer for the single open dialog that the entry is expected to show.
    dialogs.openAnswers.push_back(c.chosen);

    trigger({QStringLiteral("Options"), c.entry});

    const auto opens = dialogs.callsOf(QStringLiteral("open"));
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].title, c.expectedTitle);
    EXPECT_EQ(opens[0].text, QStringLiteral("/"));
    EXPECT_EQ(opens[0].filter, c.expectedFilter);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()); // every outcome is silent

    // The entry text picks which tool's getter and file section the case checks.
    const bool mp4box = c.entry.contains(QStringLiteral("MP4Box"));
    EXPECT_EQ(mp4box ? w.mp4boxPath() : w.mkvextractPath(), c.usedPath);
    const QByteArray section = mp4box ? "[mp4box_path]\npath = " : "[mkvextract_path]\npath = ";
    // The trailing newline makes the match end at the line's end, so a longer stored value cannot
    // pass as a prefix.
    EXPECT_TRUE(configBytes().contains(section + c.storedPath.toUtf8() + "\n"))
        << configBytes().toStdString();
    // The other tool keeps its path.
    EXPECT_EQ(w.mp4boxPath(), mp4box ? c.usedPath : kMp4box);
}

// Names each instantiated test after its case's `name` field.
INSTANTIATE_TEST_SUITE_P(Cases, ShellSetPath, ::testing::ValuesIn(kSetPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::testing

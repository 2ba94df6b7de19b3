/*
 * Drives a shown MainPanel, through the PanelTest alias of the shared frames fixture, the way a
 * user would. The tests cover the empty start state, the status-bar hints and what a screen reader
 * hears, drops on locked controls, clearing a full setup, how file extensions are tested, the
 * subtitle and output remove buttons, and the audio delay spin box. The expectStartState helper
 * holds the one picture of an empty panel; two tests use it, one at start and one after
 * clearInputs. Each test gets a new fixture, so no state passes from one test to the next.
 */
#include "frames_fixture.h"

#include "support/widgets/drop_simulator.h"
#include "ui/common/hover_button.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace corvane::testing {
namespace {

using PanelTest = FramesTest;

// The status text of an empty panel. The hints test shows that clearInputs brings it back, both in
// the status bar and in the accessible name.
const char* const kStartText = "Select \"Open File\" or drag and drop a video file to begin";
// Only these buttons may be enabled at start. Every other QPushButton in the panel must be
// disabled, so a new button is checked without being listed here.
const char* const kEnabledAtStart[] = {"input_button",
                                       "delete_input_button",
                                       "delete_audio_input_button",
                                       "delete_subtitle_input_button",
                                       "delete_chapter_input_button",
                                       "delete_output_button"};

// The window as it looks with nothing loaded; the comboboxes and the delay field stay usable.
void expectStartState(const FramesTest& t, const MainPanel* panel) {
    // The enabled state of each button is compared with whether its object name is in the list, so
    // a renamed button fails here as well.
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
        const bool expected = std::any_of(std::begin(kEnabledAtStart), std::end(kEnabledAtStart),
                                          [&](const char* n) { return b->objectName() == n; });
        EXPECT_EQ(b->isEnabled(), expected) << b->objectName().toStdString();
    }
    for (QLineEdit* e : panel->findChildren<QLineEdit*>()) {
        // The line edit inside a spin box is skipped, because it shows "0" and stays enabled; the
        // delay spin box is checked on its own further down.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    }
    // The three language combos start on their first entry with empty text, yet stay enabled so a
    // language can be picked before any file is loaded.
    for (const char* combo : {"video_combo_language", "audio_language", "subtitle_language"}) {
        EXPECT_EQ(t.control<QComboBox>(combo)->currentIndex(), 0);
        EXPECT_EQ(t.comboText(combo), "");
        EXPECT_TRUE(t.enabled(combo));
    }
    EXPECT_EQ(t.comboText("dolby_v_profile_combo"), "None");
    EXPECT_EQ(t.control<QAbstractSpinBox>("audio_delay_spinbox")->text(), "0");
    EXPECT_TRUE(t.enabled("audio_delay_spinbox"));
    EXPECT_EQ(panel->statusText(), kStartText);
}

TEST_F(PanelTest, StartsWithEveryControlNamedAndLocked) {
    expectStartState(*this, panel);
    // 605 is the width that SetUp gives the top-level window.
    EXPECT_LE(panel->minimumSizeHint().width(), 605); // fits the main window's width
    QStringList frames;
    for (QGroupBox* g : panel->findChildren<QGroupBox*>())
        frames << g->title();
    // The titles carry padding spaces. The list must match the order in which findChildren returns
    // the group boxes, so changing the order they are built in fails this check.
    EXPECT_EQ(frames, QStringList({" Output ", " Chapter ", " Subtitle ", " Audio ", " Video "}));
    QStringList tabs;
    for (QTabWidget* w : panel->findChildren<QTabWidget*>())
        for (int i = 0; i < w->count(); ++i)
            tabs << w->tabText(i);
    // " Track #1 " must appear on exactly two tabs across all the panel's tab widgets.
    EXPECT_TRUE(tabs.contains(" Input ") && tabs.contains(" Options ") && tabs.count(" Track #1 ") == 2);
    // The exact number of language entries is pinned, so adding or removing a language changes
    // this count.
    EXPECT_EQ(control<QComboBox>("video_combo_language")->count(), 488);
    EXPECT_TRUE(control<QCheckBox>("auto_chap_import_checkbox")->isChecked());

    // Every button, combo and spin box needs an accessible name. A line edit is checked only when
    // it stands alone, because one inside a combo or spin box belongs to a control that is checked
    // itself.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QAbstractSpinBox*>(w) ||
                               (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                                !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
        if (isControl) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

// start_button is asserted to be disabled first, so at least one case shows a hint from a control
// that cannot be clicked.
TEST_F(PanelTest, HintsFollowThePointerAlsoOverDisabledControls) {
    QWindow* handle = window->windowHandle();
    // The mouse is moved to the centre of the named control, mapped into the window's coordinates,
    // because QTest moves the mouse relative to the window handle.
    const auto pointAt = [&](const char* name) {
        QWidget* w = control(name);
        QTest::mouseMove(handle, w->mapTo(window.get(), w->rect().center()));
    };
    const auto pointAway = [&] { QTest::mouseMove(handle, QPoint(2, 2)); };

    const struct {
        const char* control;
        QString hint;
    } cases[] = {
        {"start_button", "Select to begin muxing"},
        {"show_command", "Select to show complete command line"},
        {"input_button", "Video inputs supported (.avi, .mp4, .m1v/.m2v, .m4v, .264, .h264, .hevc, .h265, "
                         ".mkv, .webm, .mov, .ts, "
                         ".m2ts, or .mts)"},
        {"audio_input_button", "Audio inputs supported (.ac3, .eac3/.ec3, .aac, .mp4, .m4a, .mp2, .mp3, "
                               ".opus, .ogg, .flac, .mka, or the "
                               "audio of .mkv, .webm, .mov, .ts, .m2ts, .mts)"},
        {"subtitle_input_button", "Subtitle inputs supported (.srt, .idx, .ttxt, .ass, .ssa, .vtt, MicroDVD "
                                  ".sub, or the text subtitles of "
                                  ".mkv, .webm, .mov, .ts, .m2ts, .mts)"},
        {"chapter_input_button", "Chapter input supported OGG (.txt) or Matroska XML (.xml)"},
        {"output_button", "Select File Save Location (*.mp4)"},
        {"delete_input_button", "Remove input and settings"},
        {"delete_output_button", "Remove input and settings"},
        {"auto_chap_import_checkbox",
         "If checked - attempts to import embedded chapter file from video input"},
    };
    // What a screen reader hears: the status bar's current text, its role while empty.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(control<QLabel>("status_label"));
    ASSERT_NE(status, nullptr);
    ASSERT_FALSE(enabled("start_button"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        pointAt(c.control);
        EXPECT_EQ(panel->statusText(), c.hint);
        EXPECT_EQ(status->text(QAccessible::Name), c.hint);
        pointAway();
        // Once the pointer leaves, the status text is empty and the status label's accessible name
        // falls back to its role, "Status".
        EXPECT_EQ(panel->statusText(), "");
        EXPECT_EQ(status->text(QAccessible::Name), "Status");
    }
    // A hinted button keeps its colour under the pointer.
    pointAt("input_button");
    EXPECT_EQ(control<HoverButton>("input_button")->currentBackground(), "#23272A");
    pointAway();

    // Clearing the inputs sets the start text again, for the eye and for the accessibility layer
    // alike.
    panel->clearInputs();
    EXPECT_EQ(panel->statusText(), kStartText);
    EXPECT_EQ(status->text(QAccessible::Name), kStartText);
}

// Each case clears the inputs first, so no video is loaded and the target control is asserted to
// be disabled. The drop must still be taken, into the setup and into the matching entry; the
// button and the entry of each frame are tried separately.
TEST_F(PanelTest, DisabledButtonsAndFieldsTakeDropsBeforeAnyVideo) {
    const QString subtitle = copyOfMedia("subtitle.srt", "sub title.srt");
    const QString chapters = copyOfMedia("chapters.txt", "chapters.txt");
    const QString audio = copyOfMedia("audio.m4a", "audio.m4a");
    const struct {
        const char* control;
        QString path;
        std::function<std::optional<QString>(const MuxSetup&)> field;
        const char* entry;
    } cases[] = {
        {"audio_input_button", audio, [](const MuxSetup& s) { return s.audioTracks[0].input; },
         "audio_input_entry"},
        {"audio_input_entry", audio, [](const MuxSetup& s) { return s.audioTracks[0].input; },
         "audio_input_entry"},
        {"subtitle_input_button", subtitle, [](const MuxSetup& s) { return s.subtitleTracks[0].input; },
         "subtitle_input_entry"},
        {"subtitle_input_entry", subtitle, [](const MuxSetup& s) { return s.subtitleTracks[0].input; },
         "subtitle_input_entry"},
        {"chapter_input_button", chapters, [](const MuxSetup& s) { return s.chapterInput; },
         "chapter_input_entry"},
        {"chapter_input_entry", chapters, [](const MuxSetup& s) { return s.chapterInput; },
         "chapter_input_entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        panel->clearInputs();
        ASSERT_FALSE(enabled(c.control));
        EXPECT_TRUE(dropFiles(control(c.control), {c.path}));
        waitForInputs();
        EXPECT_EQ(c.field(panel->muxSetup()), c.path);
        EXPECT_EQ(text(c.entry), c.path);
        // Only a subtitle drop is checked for also unlocking its title field.
        if (c.entry == QLatin1String("subtitle_input_entry")) {
            EXPECT_TRUE(enabled("subtitle_title_entrybox"));
        }
    }
    // The Output frame takes no drops; the video's frame stays as it was.
    EXPECT_FALSE(dropFiles(control("output_entry"), {dir.filePath("x.mp4")}));
    // dropFiles returned false for the output entry, and neither the output nor the video input
    // changed.
    EXPECT_FALSE(panel->muxSetup().output);
    EXPECT_FALSE(panel->muxSetup().videoInput);
}

// A video with chapters, an audio track and a subtitle are loaded, and several options are
// changed. After clearInputs the panel must match the start picture again. The file paths, frame
// rate and output go, while the audio choices, last output, default output name and the automatic
// chapter import setting survive.
TEST_F(PanelTest, ClearInputsAfterAFullSetupLocksEverythingButTheVideoAndRemoveButtons) {
    openThrough("input_button", copyOfMedia("with_chapters.mp4", "movie.mp4"));
    openThrough("audio_input_button", copyOfMedia("audio.m4a", "a.m4a"));
    openThrough("subtitle_input_button", copyOfMedia("subtitle.srt", "s.srt"));
    control<QLineEdit>("subtitle_title_entrybox")->setText("Signs");
    control<QComboBox>("subtitle_language")->setCurrentIndex(4);
    control<QComboBox>("dolby_v_profile_combo")->setCurrentIndex(3);
    // The delay is typed into the spin box's inner line edit, so the value arrives through text
    // rather than through stepBy.
    control<QAbstractSpinBox>("audio_delay_spinbox")->findChild<QLineEdit*>()->setText("120");
    control<QCheckBox>("auto_chap_import_checkbox")->click(); // off
    // The chapters come from with_chapters.mp4, which was read while automatic import was still
    // on; the checkbox is turned off only after the file was opened.
    ASSERT_TRUE(panel->muxSetup().chapterInput);
    // A copy of the setup is kept, so the fields that must survive clearInputs can be compared
    // afterwards.
    const MuxSetup before = panel->muxSetup();

    panel->clearInputs();
    expectStartState(*this, panel);
    const MuxSetup& after = panel->muxSetup();
    EXPECT_FALSE(after.videoInput || after.videoFrameRate || after.audioTracks[0].input ||
                 after.subtitleTracks[0].input || after.chapterInput || after.output);
    EXPECT_EQ(titleOption(after.videoTitle), ":name="); // the fields held titles
    EXPECT_EQ(titleOption(after.subtitleTracks[0].title), ":name=");
    EXPECT_EQ(titleOption(after.audioTracks[0].title), ""); // the m4a had no title: field empty
    EXPECT_EQ(after.audioTracks[0].choices, before.audioTracks[0].choices);
    EXPECT_EQ(after.lastOutput, before.lastOutput);
    EXPECT_EQ(after.defaultOutputName, before.defaultOutputName);
    EXPECT_FALSE(control<QCheckBox>("auto_chap_import_checkbox")->isChecked());
    // Turning the checkbox off is also written to the settings file as "off", and clearInputs
    // leaves it that way.
    EXPECT_EQ(config.value(config_keys::kAutoChapterSection, config_keys::kOptionKey), "off");
    EXPECT_TRUE(dialogs.messageLog().isEmpty());
}

// The paths in this test are never created, so whether a file is accepted depends here only on its
// name. Mixed-case extensions such as .SRT, .Vtt and .TXT are accepted, while .smi and .doc each
// draw one unsupported-file message.
TEST_F(PanelTest, SubtitleAndChapterFilesAreTestedInEitherCase) {
    const auto subtitle = [](const MuxSetup& s) { return s.subtitleTracks[0].input; };
    const auto chapter = [](const MuxSetup& s) { return s.chapterInput; };
    const struct {
        const char* button;
        QString name;
        bool accepted;
        std::function<std::optional<QString>(const MuxSetup&)> field;
    } cases[] = {
        {"subtitle_input_button", "a.ass", true, subtitle},
        {"subtitle_input_button", "a.SRT", true, subtitle},
        {"subtitle_input_button", "a.idx", true, subtitle},
        {"subtitle_input_button", "a.ttxt", true, subtitle},
        {"subtitle_input_button", "a.Vtt", true, subtitle},
        {"subtitle_input_button", "a.smi", false, subtitle},
        {"chapter_input_button", "chapters.TXT", true, chapter},
        {"chapter_input_button", "chapters.xml", true, chapter},
        {"chapter_input_button", "chapters.doc", false, chapter},
    };
    // A video is opened first because openThrough asserts that the subtitle and chapter buttons
    // are enabled, and they are not while no video is loaded.
    openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The recorded dialog calls are cleared for each case; the message count checked below
        // relies on starting from zero.
        dialogs.calls.clear();
        const QString path = dir.filePath(c.name);
        openThrough(c.button, path);
        EXPECT_EQ(c.field(panel->muxSetup()), c.accepted ? std::optional<QString>(path) : std::nullopt);
        ASSERT_EQ(dialogs.messageLog().size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_TRUE(dialogs.messageLog().first().endsWith(unsupportedFileMessage(path)));
        }
    }
    // The last open dialog came from the chapter button, since the chapter cases come last. Its
    // filter lists both upper- and lower-case patterns.
    const auto opens = dialogs.callsOf("open");
    EXPECT_EQ(opens.back().filter, "Chapters (*.txt *.xml *.TXT *.XML)");
}

// Removing the subtitle when none is loaded leaves the chosen language alone. With a file loaded,
// the same button resets the language to the first entry and locks the title field again.
TEST_F(PanelTest, SubtitleRemoveButtonKeepsTheLanguageWhenNothingIsLoaded) {
    control<QComboBox>("subtitle_language")->setCurrentIndex(2);
    control<QPushButton>("delete_subtitle_input_button")->click();
    EXPECT_EQ(control<QComboBox>("subtitle_language")->currentIndex(), 2);
    EXPECT_EQ(titleOption(panel->muxSetup().subtitleTracks[0].title), "");

    dropFiles(control("subtitle_input_entry"), {copyOfMedia("subtitle.srt", "s.srt")});
    waitForInputs();
    // Surrounding spaces and the tab are trimmed, so "  Full\t" gives ":name=Full".
    control<QLineEdit>("subtitle_title_entrybox")->setText("  Full\t");
    EXPECT_EQ(titleOption(panel->muxSetup().subtitleTracks[0].title), ":name=Full");
    control<QPushButton>("delete_subtitle_input_button")->click();
    EXPECT_FALSE(panel->muxSetup().subtitleTracks[0].input);
    EXPECT_EQ(control<QComboBox>("subtitle_language")->currentIndex(), 0);
    EXPECT_EQ(titleOption(panel->muxSetup().subtitleTracks[0].title), ":name=");
    EXPECT_FALSE(enabled("subtitle_title_entrybox"));
}

TEST_F(PanelTest, OutputIsChosenInTheSaveDialogAndRemovedOnce) {
    config.saveChapImport("off");
    const QString video = copyOfMedia("video_only.mp4", "movie.mp4");
    openThrough("input_button", video);
    // The folder "elsewhere" does not exist; the chosen path is still taken exactly as given.
    const QString chosen = dir.path() + "/elsewhere/out.mp4";
    dialogs.saveAnswers.push_back(chosen);
    control<QPushButton>("output_button")->click();
    const auto saves = dialogs.callsOf("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, "Select a Save Location");
    EXPECT_EQ(saves[0].text, panel->muxSetup().defaultOutputFolder);
    // The proposed name is the input's base name "movie" followed by ".muxed_output".
    EXPECT_EQ(saves[0].proposedName, "movie.muxed_output");
    EXPECT_EQ(saves[0].filter, "MP4 (*.mp4)");
    EXPECT_EQ(saves[0].defaultSuffix, ".mp4");
    EXPECT_EQ(panel->muxSetup().output, chosen);
    // output keeps the path as chosen, while lastOutput stores its normalised form.
    EXPECT_EQ(panel->muxSetup().lastOutput, normalisedPath(chosen));
    EXPECT_EQ(text("output_entry"), chosen);

    // A cancelled dialog changes nothing.
    control<QPushButton>("output_button")->click();
    // Only one save answer was queued, so the second dialog returns nothing and the output stays.
    EXPECT_EQ(panel->muxSetup().output, chosen);

    // The first click removes the output. The second finds no output and shows the one information
    // message; the log holding exactly one entry proves the first click showed none.
    control<QPushButton>("delete_output_button")->click();
    control<QPushButton>("delete_output_button")->click();
    EXPECT_EQ(dialogs.messageLog(),
              QStringList("information|Information|You must select an output for the program to continue"));
    EXPECT_FALSE(panel->muxSetup().output);
    // Removing the output leaves lastOutput as it was.
    EXPECT_EQ(panel->muxSetup().lastOutput, normalisedPath(chosen));
    EXPECT_TRUE(enabled("output_button"));
}

// The arrows wrap within 0..20000: 0 stepped down gives 20000 and 20000 stepped up gives 0. A
// value below the range, such as -500, stepped down also gives 20000, but stepped up moves only to
// -499. Empty text counts as 0, so one step up gives "1".
TEST_F(PanelTest, DelayArrowsStepAndWrapAndOnlyWholeNumbersAreTyped) {
    auto* delay = control<QAbstractSpinBox>("audio_delay_spinbox");
    QLineEdit* edit = delay->findChild<QLineEdit*>();
    const struct {
        QString start;
        int steps;
        QString expected;
    } cases[] = {
        {"0", 1, "1"},       {"0", -1, "20000"},    {"20000", 1, "0"}, {"19999", 1, "20000"},
        {"-500", 1, "-499"}, {"-500", -1, "20000"}, {"", 1, "1"},      {"-", -1, "20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        edit->setText(c.start);
        delay->stepBy(c.steps);
        EXPECT_EQ(delay->text(), c.expected);
    }
    // What is not part of a whole number is refused as it is typed.
    const struct {
        QString typed, shown;
        int delay;
    } typing[] = {{"-1.5x", "-15", -15}, {"12ms", "12", 12}, {"abc", "", 0}, {"+250", "+250", 250}};
    for (const auto& t : typing) {
        SCOPED_TRACE(t.typed.toStdString());
        // The field is cleared first, so each typed string starts from empty text instead of being
        // added to the last case's.
        edit->clear();
        QTest::keyClicks(edit, t.typed);
        EXPECT_EQ(edit->text(), t.shown);
        EXPECT_EQ(panel->muxSetup().audioTracks[0].delayMs, t.delay);
    }
}

} // namespace
} // namespace corvane::testing

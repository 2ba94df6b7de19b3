// The Audio and Subtitle frames with several tracks: tabs added, removed and renumbered,
// the chosen track's language and title, one empty Track #1 after a reset, and drops of
// several files at once.

#include "frames_fixture.h"

#include "support/widgets/drop_simulator.h"
#include "ui/common/hover_button.h"
#include "ui/common/widget_helpers.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/track_choice/track_choice_window.h"

#include "mux/mux_command.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>

namespace corvane::testing {
namespace {

// Fixture for the multi-track tests. Chapter import is off so that opening a video leaves the
// tools and the chapter input alone.
class TrackTabsTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
    }
    // Opens a single-track video so the audio, subtitle and chapter controls are unlocked.
    void openVideo() { openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4")); }

    // Returns the tab titles, in order, of the frame's first QTabWidget child, or an empty list
    // when the frame has none.
    QStringList tabTitles(QWidget* frame) const {
        QStringList titles;
        auto* tabs = frame->findChild<QTabWidget*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }
    // Pages of removed tabs are deleted on the next turn of the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    TrackChoiceWindow* choiceWindow() const { return window->findChild<TrackChoiceWindow*>(); }
    // Drags a frame's tab with the mouse from one place onto another, as a user does.
    static void dragTab(QWidget* frame, int from, int to) {
        QTabBar* bar = frame->findChild<QTabWidget*>()->tabBar();
        const QPoint start = bar->tabRect(from).center();
        const QRect target = bar->tabRect(to);
        const QPoint end(to < from ? target.left() + 2 : target.right() - 2, target.center().y());
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(bar, start + (end - start) * step / 10);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    }
    // Reads "<kind>_default_checkbox" for tab 1 and "<kind>_default_checkbox_<i>" for later tabs.
    // For example ("audio", 3) reads audio_default_checkbox, _2 and _3 in tab order.
    std::vector<bool> defaultBoxes(const char* kind, int count) const {
        std::vector<bool> checked;
        for (int i = 1; i <= count; ++i) {
            const QByteArray name = QByteArray(kind) + "_default_checkbox" +
                                    (i == 1 ? QByteArray() : "_" + QByteArray::number(i));
            checked.push_back(control<QCheckBox>(name.constData())->isChecked());
        }
        return checked;
    }
    // Picks a row of the open choice window and confirms it. The ASSERT only ends this helper, not
    // the calling test.
    void choose(int index) {
        TrackChoiceWindow* choice = choiceWindow();
        ASSERT_NE(choice, nullptr);
        choice->choiceMenu()->setCurrentIndex(index);
        choice->chooseButton()->click();
        // Deletes the closed choice window so the next choiceWindow() cannot return it.
        settle();
    }
};

TEST_F(TrackTabsTest, AddedTabsAreNamedAndRemovingOneRenumbersTheRest) {
    openVideo();
    AudioFrame* audio = panel->audioFrame();
    // Titles carry a leading and trailing space, and a single tab exists before any is added.
    EXPECT_EQ(tabTitles(audio), QStringList{" Track #1 "});
    EXPECT_EQ(control("add_audio_track_button")->accessibleName(), "Add audio track");
    EXPECT_EQ(control("add_subtitle_track_button")->accessibleName(), "Add subtitle track");

    control<QPushButton>("add_audio_track_button")->click();
    control<QPushButton>("add_audio_track_button")->click();
    EXPECT_EQ(tabTitles(audio), QStringList({" Track #1 ", " Track #2 ", " Track #3 "}));
    // Accessible names carry the tab number; tab 1's input reads "Audio input path" without one,
    // as the drag test shows.
    const struct {
        const char* object;
        QString accessible;
    } named[] = {
        {"audio_input_button_2", "Open audio track 2 file"},
        {"audio_input_entry_2", "Audio track 2 input path"},
        {"delete_audio_input_button_2", "Remove audio track 2"},
        {"audio_language_2", "Audio track 2 language"},
        {"audio_title_entrybox_2", "Audio track 2 title"},
        {"audio_delay_spinbox_3", "Audio track 3 delay"},
    };
    for (const auto& n : named)
        EXPECT_EQ(control(n.object)->accessibleName(), n.accessible) << n.object;

    const QString second = copyOfMedia("audio.ac3", "second.ac3");
    const QString third = copyOfMedia("audio.m4a", "third.m4a");
    openThrough("audio_input_button_2", second);
    openThrough("audio_input_button_3", third);
    control<QComboBox>("audio_language_3")->setCurrentText("Japanese");
    control<QLineEdit>("audio_title_entrybox_3")->setText("Commentary");
    ASSERT_EQ(panel->muxSetup().audioTracks.size(), 3u);

    // Removing tab 2 moves tab 3 into place 2. Its controls take the "_2" names and "track 2"
    // accessible names, and no "_3" control remains.
    control<QPushButton>("delete_audio_input_button_2")->click();
    settle();
    EXPECT_EQ(tabTitles(audio), QStringList({" Track #1 ", " Track #2 "}));
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_EQ(setup.audioTracks.size(), 2u);
    EXPECT_EQ(setup.audioTracks[1].input, third);
    EXPECT_EQ(setup.audioTracks[1].languageCode, "jpn");
    EXPECT_EQ(titleOption(setup.audioTracks[1].title), ":name=Commentary");
    EXPECT_EQ(text("audio_input_entry_2"), third);
    EXPECT_EQ(control("audio_input_entry_2")->accessibleName(), "Audio track 2 input path");
    EXPECT_EQ(panel->findChild<QWidget*>("audio_input_entry_3"), nullptr);
    // The tab that moved up keeps writing its own entry.
    control<QLineEdit>("audio_title_entrybox_2")->setText("Director");
    EXPECT_EQ(titleOption(setup.audioTracks[1].title), ":name=Director");
    EXPECT_EQ(titleOption(setup.audioTracks[0].title), ":name=");

    // Subtitles alike.
    control<QPushButton>("add_subtitle_track_button")->click();
    openThrough("subtitle_input_button_2", copyOfMedia("subtitle_second.srt", "b.srt"));
    EXPECT_EQ(tabTitles(panel->subtitleFrame()), QStringList({" Track #1 ", " Track #2 "}));
    EXPECT_EQ(control("subtitle_input_entry_2")->accessibleName(), "Subtitle track 2 input path");
    // The dropped subtitle keeps the path copyMedia made for it.
    EXPECT_EQ(panel->muxSetup().subtitleTracks[1].input, dir.filePath("b.srt"));
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
}

TEST_F(TrackTabsTest, ChosenTrackGivesItsOwnLanguageAndTitle) {
    openVideo();
    const QString path = copyOfMedia("eng_fre_audio.mp4", "two.mp4");
    const struct {
        int pick;
        QString code, name, title;
    } cases[] = {
        {0, "eng", "English", "English"}, {1, "fre", "French", "French"}, {0, "eng", "English", "English"}};
    // Picks 0, 1, then 0 again: returning to English after French shows that each new choice
    // replaces the language and title rather than keeping the earlier pick. chosenId is pick + 1
    // for this file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        // The same file is opened each round, so the choice window appears every time.
        openThrough("audio_input_button", path);
        choose(c.pick);
        const AudioTrackSetup& track = panel->muxSetup().audioTracks[0];
        EXPECT_EQ(track.chosenId, c.pick + 1);
        EXPECT_EQ(track.languageCode, c.code);
        EXPECT_EQ(comboText("audio_language"), c.name);
        EXPECT_EQ(text("audio_title_entrybox"), c.title);
        EXPECT_EQ(titleOption(track.title), ":name=" + c.title);
    }
}

TEST_F(TrackTabsTest, FirstTabXAndClearInputsLeaveOneEmptyTrack) {
    // Runs once with the first tabs' X buttons and once with clearInputs. Both must leave a single
    // empty Track #1 per frame; only the X route keeps the audio button enabled.
    for (const bool viaClearInputs : {false, true}) {
        SCOPED_TRACE(viaClearInputs);
        openVideo();
        openThrough("audio_input_button", copyOfMedia("audio.m4a", "a.m4a"));
        control<QPushButton>("add_audio_track_button")->click();
        openThrough("audio_input_button_2", copyOfMedia("audio.ac3", "b.ac3"));
        openThrough("subtitle_input_button", copyOfMedia("subtitle.srt", "a.srt"));
        control<QPushButton>("add_subtitle_track_button")->click();
        openThrough("subtitle_input_button_2", copyOfMedia("subtitle_second.srt", "b.srt"));
        if (viaClearInputs) {
            panel->clearInputs();
        } else {
            // The first tab's X is clicked while a second tab exists, and still only one empty tab
            // remains.
            control<QPushButton>("delete_audio_input_button")->click();
            control<QPushButton>("delete_subtitle_input_button")->click();
        }
        settle();
        EXPECT_EQ(tabTitles(panel->audioFrame()), QStringList{" Track #1 "});
        EXPECT_EQ(tabTitles(panel->subtitleFrame()), QStringList{" Track #1 "});
        const MuxSetup& setup = panel->muxSetup();
        ASSERT_EQ(setup.audioTracks.size(), 1u);
        ASSERT_EQ(setup.subtitleTracks.size(), 1u);
        EXPECT_FALSE(setup.audioTracks[0].input);
        EXPECT_FALSE(setup.subtitleTracks[0].input);
        EXPECT_EQ(text("audio_input_entry"), QString());
        EXPECT_EQ(text("subtitle_input_entry"), QString());
        EXPECT_EQ(enabled("audio_input_button"), !viaClearInputs);
    }
}

TEST_F(TrackTabsTest, DropOfSeveralFilesFillsTheFramesByExtension) {
    // Video in the middle of the drop: it is still taken first, so the rest unlock.
    const QStringList files = {copyOfMedia("audio.ac3", "first.ac3"), copyOfMedia("subtitle.srt", "subs.srt"),
                               copyOfMedia("video_only.mp4", "movie.mp4"),
                               copyOfMedia("audio.m4a", "second.m4a"),
                               copyOfMedia("chapters.txt", "chapters.txt")};
    ASSERT_TRUE(dropFiles(control("status_label"), files));
    waitForInputs();
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.videoInput, files[2]);
    ASSERT_EQ(setup.audioTracks.size(), 2u);
    EXPECT_EQ(setup.audioTracks[0].input, files[0]);
    EXPECT_EQ(setup.audioTracks[1].input, files[3]);
    EXPECT_EQ(text("audio_input_entry_2"), files[3]);
    ASSERT_EQ(setup.subtitleTracks.size(), 1u);
    EXPECT_EQ(setup.subtitleTracks[0].input, files[1]);
    EXPECT_EQ(setup.chapterInput, files[4]);
    EXPECT_EQ(text("chapter_input_entry"), files[4]);
    EXPECT_TRUE(enabled("audio_input_button_2"));
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();

    // Dropped on a field, several files are sorted the same way; a file no frame takes
    // is told, and a second subtitle gets a tab of its own.
    const QStringList more = {dir.filePath("notes.wma"), copyOfMedia("subtitle_second.srt", "more.srt")};
    ASSERT_TRUE(dropFiles(control("audio_input_entry"), more));
    waitForInputs();
    ASSERT_EQ(setup.subtitleTracks.size(), 2u);
    EXPECT_EQ(setup.subtitleTracks[1].input, more[1]);
    EXPECT_EQ(setup.audioTracks.size(), 2u);
    EXPECT_EQ(dialogs.messageLog(), QStringList{QString("information|%1|%2")
                                                    .arg(QString::fromLatin1(kUnsupportedFileTitle),
                                                         unsupportedFileMessage(more[0]))});
}

TEST_F(TrackTabsTest, DropWaitsForTheTrackChoiceOfAFileOfSeveralTracks) {
    openVideo();
    // The dropped two.mp4 has no video track, so the video chosen earlier must stay.
    const QString video = *panel->muxSetup().videoInput;
    // An MP4 without a video track is audio, also in a drop.
    const QStringList files = {copyOfMedia("eng_fre_audio.mp4", "two.mp4"),
                               copyOfMedia("audio.m4a", "one.m4a")};
    ASSERT_TRUE(dropFiles(control("chapter_input_entry"), files));
    waitForInputs();
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.videoInput, video);
    // While the choice window is open, the second file is not yet added: audio stays at one track.
    ASSERT_NE(choiceWindow(), nullptr);
    EXPECT_EQ(setup.audioTracks.size(), 1u); // the next file waits for the choice
    choose(1);
    // After the choice the queued file is added; the wait is bounded at 5 seconds. Index 1 gives
    // chosenId 2 and the French language.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.audioTracks.size() == 2u; }, 5000));
    EXPECT_EQ(setup.audioTracks[0].input, files[0]);
    EXPECT_EQ(setup.audioTracks[0].chosenId, 2);
    EXPECT_EQ(setup.audioTracks[0].languageCode, "fre");
    EXPECT_EQ(setup.audioTracks[1].input, files[1]);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
}

// Tracks are muxed in tab order: dragging a tab moves its track, with its file,
// language and default choice, and the tabs take the numbers of their new places.
TEST_F(TrackTabsTest, DraggingATabReordersTheTracksAndTheCommand) {
    openVideo();
    const QString files[] = {copyOfMedia("audio.m4a", "one.m4a"), copyOfMedia("audio.ac3", "two.ac3"),
                             copyOfMedia("audio.mp3", "three.mp3")};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            control<QPushButton>("add_audio_track_button")->click();
        // Tab 1's button has no suffix; later tabs use "_2" and "_3".
        openThrough(i == 0 ? "audio_input_button"
                           : QByteArray("audio_input_button_" + QByteArray::number(i + 1)),
                    files[i]);
    }
    // Track 3 gets Japanese and track 2 (the .ac3) is made the default, so both can be followed
    // through the drag.
    control<QComboBox>("audio_language_3")->setCurrentText("Japanese");
    control<QCheckBox>("audio_default_checkbox_2")->click();
    control<QPushButton>("add_subtitle_track_button")->click();
    const QString subtitles[] = {copyOfMedia("subtitle.srt", "a.srt"),
                                 copyOfMedia("subtitle_second.srt", "b.srt")};
    openThrough("subtitle_input_button", subtitles[0]);
    openThrough("subtitle_input_button_2", subtitles[1]);

    AudioFrame* audio = panel->audioFrame();
    // The move lands through the tab bar's events, so the checks poll up to 3 seconds for the
    // setup to follow.
    dragTab(audio, 2, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->muxSetup().audioTracks[0].input == files[2]; }, 3000))
        << "the drag moved no track";
    dragTab(panel->subtitleFrame(), 1, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel->muxSetup().subtitleTracks[0].input == subtitles[1]; }, 3000));

    EXPECT_EQ(tabTitles(audio), QStringList({" Track #1 ", " Track #2 ", " Track #3 "}));
    EXPECT_EQ(tabTitles(panel->subtitleFrame()), QStringList({" Track #1 ", " Track #2 "}));
    // The six values are the video then the three audio tracks and the two subtitles in tab order,
    // with IDs counting up from 2. Tracks not default carry ":disable". The subtitles have no
    // chosen default, so whichever is first after the drag (b.srt) is the one without it.
    const QStringList values = addedValues();
    ASSERT_EQ(values.size(), 6);
    // IDs count on in the new order; the chosen default (the .ac3) keeps its choice.
    EXPECT_EQ(values[1], files[2] + "#1:name=:delay=0:lang=jpn:ID=2:disable");
    EXPECT_EQ(values[2], files[0] + "#1:name=:delay=0:lang=eng:ID=3:disable");
    EXPECT_EQ(values[3], files[1] + "#1:name=:delay=0:lang=und:ID=4");
    EXPECT_EQ(values[4], subtitles[1] + "#1:name=:lang=und:ID=5");
    EXPECT_EQ(values[5], subtitles[0] + "#1:name=:lang=und:ID=6:disable");
    // The chosen default moved with its track to place 3.
    EXPECT_EQ(defaultBoxes("audio", 3), std::vector<bool>({false, false, true}));

    // Each moved tab goes on writing its own track, named after its new place.
    EXPECT_EQ(text("audio_input_entry"), files[2]);
    EXPECT_EQ(comboText("audio_language"), "Japanese");
    // The tab now first takes the first place's unnumbered accessible name.
    EXPECT_EQ(control("audio_input_entry")->accessibleName(), "Audio input path");
    control<QLineEdit>("audio_title_entrybox")->setText("Moved");
    EXPECT_EQ(titleOption(panel->muxSetup().audioTracks[0].title), ":name=Moved");
    EXPECT_EQ(titleOption(panel->muxSetup().audioTracks[1].title), ":name=");
    // After the moves, a removal and an addition, every tab still shows the track it writes.
    control<QPushButton>("delete_audio_input_button_2")->click();
    settle();
    control<QPushButton>("add_audio_track_button")->click();
    const std::vector<AudioTrackSetup>& tracks = panel->muxSetup().audioTracks;
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].input, files[2]);
    EXPECT_EQ(tracks[1].input, files[1]);
    EXPECT_FALSE(tracks[2].input);
    EXPECT_EQ(text("audio_input_entry_2"), files[1]);
    EXPECT_EQ(text("audio_input_entry_3"), QString());
    EXPECT_EQ(defaultBoxes("audio", 3), std::vector<bool>({false, true, false}));
    // The first place's "X" empties that tab, as it always does.
    control<QPushButton>("delete_audio_input_button")->click();
    settle();
    EXPECT_EQ(tabTitles(audio), QStringList{" Track #1 "});
    EXPECT_FALSE(panel->muxSetup().audioTracks[0].input);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
}

// One default track per kind: checking a tab's "Default" unchecks the others of its
// kind, unchecking or removing the chosen one gives it back to the first track.
TEST_F(TrackTabsTest, OneDefaultTrackPerKind) {
    openVideo();
    control<QPushButton>("add_audio_track_button")->click();
    control<QPushButton>("add_audio_track_button")->click();
    control<QPushButton>("add_subtitle_track_button")->click();
    using Boxes = std::vector<bool>;
    // Before any click the first box of each kind shows checked.
    EXPECT_EQ(defaultBoxes("audio", 3), Boxes({true, false, false}));
    EXPECT_EQ(defaultBoxes("subtitle", 2), Boxes({true, false}));
    // Each box's accessible name and its buddy label both read "Default".
    for (const char* box : {"audio_default_checkbox_2", "subtitle_default_checkbox"}) {
        QCheckBox* check = control<QCheckBox>(box);
        EXPECT_EQ(check->accessibleName(), "Default") << box;
        const QLabel* label = nullptr;
        for (const QLabel* l : panel->findChildren<QLabel*>())
            if (l->buddy() == check)
                label = l;
        ASSERT_NE(label, nullptr) << box;
        EXPECT_EQ(label->text(), "Default");
    }

    // Each step clicks a box or an X, then gives the expected boxes and the setup's chosen audio
    // index. Unchecking the chosen box 2 puts the check back on box 1 with no chosen default (-1).
    // Clicking box 1 while it only shows checked leaves it checked and still -1. Clicking box 1
    // while box 3 is chosen makes track 0 chosen. Removing the chosen third tab returns to box 1
    // and -1.
    const struct {
        const char* click; // a box clicked, or a tab removed with its "X"
        Boxes audio, subtitle;
        int audioDefault; // the setup's chosen audio track, -1 for none
    } steps[] = {
        {"audio_default_checkbox_3", {false, false, true}, {true, false}, 2},
        {"audio_default_checkbox_2", {false, true, false}, {true, false}, 1},
        {"audio_default_checkbox_2", {true, false, false}, {true, false}, -1}, // unchecked
        {"subtitle_default_checkbox_2", {true, false, false}, {false, true}, -1},
        {"audio_default_checkbox", {true, false, false}, {false, true}, -1}, // the first unchecked: stays
        {"audio_default_checkbox_3", {false, false, true}, {false, true}, 2},
        {"audio_default_checkbox", {true, false, false}, {false, true}, 0},
        {"audio_default_checkbox_3", {false, false, true}, {false, true}, 2},
        {"delete_audio_input_button_3", {true, false}, {false, true}, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        control<QAbstractButton>(step.click)->click();
        // Needed for the row that removes a tab, whose page is deleted deferred.
        settle();
        const MuxSetup& setup = panel->muxSetup();
        EXPECT_EQ(defaultBoxes("audio", int(step.audio.size())), step.audio);
        EXPECT_EQ(defaultBoxes("subtitle", int(step.subtitle.size())), step.subtitle);
        int chosen = -1;
        for (size_t i = 0; i < setup.audioTracks.size(); ++i)
            if (setup.audioTracks[i].defaultTrack)
                chosen = int(i);
        EXPECT_EQ(chosen, step.audioDefault);
    }

    // After a reset the one subtitle box shows checked while the track itself is not marked
    // default.
    panel->clearInputs();
    settle();
    EXPECT_FALSE(panel->muxSetup().subtitleTracks[0].defaultTrack);
    EXPECT_EQ(defaultBoxes("subtitle", 1), Boxes({true}));
}

// "Forced" beside each subtitle's "Default": any number of tracks, through the
// document into the command, back into the boxes with a job's setup, gone with a reset.
TEST_F(TrackTabsTest, ForcedSubtitlesGoIntoTheCommandAndComeBackWithTheSetup) {
    openVideo();
    openThrough("subtitle_input_button", copyOfMedia("subtitle.srt", "a.srt"));
    control<QPushButton>("add_subtitle_track_button")->click();
    openThrough("subtitle_input_button_2", copyOfMedia("subtitle_second.srt", "b.srt"));
    // Only the second subtitle is marked forced; the first stays unforced.
    QCheckBox* second = control<QCheckBox>("subtitle_forced_checkbox_2");
    EXPECT_EQ(second->accessibleName(), "Forced");
    const QLabel* label = nullptr;
    for (const QLabel* l : panel->findChildren<QLabel*>())
        if (l->buddy() == second)
            label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(widget_helpers::withoutMnemonic(label->text()), "Forced");

    second->click();
    EXPECT_FALSE(panel->muxSetup().subtitleTracks[0].forced);
    EXPECT_TRUE(panel->muxSetup().subtitleTracks[1].forced);
    // A plain "MP4Box" program is enough, since only the arguments are read. With a video and two
    // subtitles the subtitle inputs sit at indices 3 and 5, and only the forced one ends with the
    // txtflags option.
    const QStringList arguments = MuxCommand::form("MP4Box", panel->muxSetup()).arguments;
    EXPECT_FALSE(arguments.at(3).contains(":txtflags=")) << arguments.join(' ').toStdString();
    EXPECT_TRUE(arguments.at(5).endsWith(":txtflags=0xC0000000")) << arguments.join(' ').toStdString();

    const MuxSetup kept = panel->muxSetup();
    panel->clearInputs();
    settle();
    EXPECT_FALSE(control<QCheckBox>("subtitle_forced_checkbox")->isChecked());
    EXPECT_FALSE(panel->muxSetup().subtitleTracks[0].forced);
    // The forced box comes back only on tab 2, and the shown setup must equal the kept one.
    panel->showSetup(kept);
    settle();
    EXPECT_FALSE(control<QCheckBox>("subtitle_forced_checkbox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("subtitle_forced_checkbox_2")->isChecked());
    EXPECT_TRUE(panel->muxSetup() == kept);
}

} // namespace
} // namespace corvane::testing

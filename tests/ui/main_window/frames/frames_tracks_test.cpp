// The Audio and Subtitle frames with several tracks: tabs added, removed and renumbered,
// the chosen track's language and title, one empty Track #1 after a reset, and drops of
// several files at once.

#include "frames_fixture.h"

#include "support/widgets/drop_simulator.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/track_choice/track_choice_window.h"

#include <QAbstractSpinBox>
#include <QTabWidget>

namespace corvane::testing {
namespace {

class TrackTabsTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
    }
    void openVideo() { openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4")); }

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
    void choose(int index) {
        TrackChoiceWindow* choice = choiceWindow();
        ASSERT_NE(choice, nullptr);
        choice->choiceMenu()->setCurrentIndex(index);
        choice->chooseButton()->click();
        settle();
    }
};

TEST_F(TrackTabsTest, AddedTabsAreNamedAndRemovingOneRenumbersTheRest) {
    openVideo();
    AudioFrame* audio = panel->audioFrame();
    EXPECT_EQ(tabTitles(audio), QStringList{" Track #1 "});
    EXPECT_EQ(control("add_audio_track_button")->accessibleName(), "Add audio track");
    EXPECT_EQ(control("add_subtitle_track_button")->accessibleName(), "Add subtitle track");

    control<QPushButton>("add_audio_track_button")->click();
    control<QPushButton>("add_audio_track_button")->click();
    EXPECT_EQ(tabTitles(audio), QStringList({" Track #1 ", " Track #2 ", " Track #3 "}));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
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
    const QString video = *panel->muxSetup().videoInput;
    // An MP4 without a video track is audio, also in a drop.
    const QStringList files = {copyOfMedia("eng_fre_audio.mp4", "two.mp4"),
                               copyOfMedia("audio.m4a", "one.m4a")};
    ASSERT_TRUE(dropFiles(control("chapter_input_entry"), files));
    waitForInputs();
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.videoInput, video);
    ASSERT_NE(choiceWindow(), nullptr);
    EXPECT_EQ(setup.audioTracks.size(), 1u); // the next file waits for the choice
    choose(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.audioTracks.size() == 2u; }, 5000));
    EXPECT_EQ(setup.audioTracks[0].input, files[0]);
    EXPECT_EQ(setup.audioTracks[0].chosenId, 2);
    EXPECT_EQ(setup.audioTracks[0].languageCode, "fre");
    EXPECT_EQ(setup.audioTracks[1].input, files[1]);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
}

} // namespace
} // namespace corvane::testing

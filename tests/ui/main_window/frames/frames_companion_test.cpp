// Opening a video offers the audio and subtitle files beside it in one question.

#include "frames_fixture.h"

#include "mux/mux_command.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/track_choice/track_choice_window.h"

#include <QTabWidget>

namespace corvane::testing {
namespace {

class CompanionFilesTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
    }
};

TEST_F(CompanionFilesTest, YesFillsTabsWithTheNamesLanguagesNoAddsNothing) {
    const QString video = copyOfMedia("video_only.mp4", "Show.mp4");
    const QString english = copyOfMedia("subtitle.srt", "Show.en.srt");
    const QString french = copyOfMedia("subtitle_second.srt", "Show.fr.srt");
    // The audio file's own language tag, if any, gives way to the name's.
    const QString german = copyOfMedia("audio.m4a", "Show.ger.m4a");
    copyOfMedia("subtitle.srt", "Other.en.srt");
    const QString question = "yesno|Also Add|Also add: Show.ger.m4a (German), Show.en.srt (English), "
                             "Show.fr.srt (French)?";

    // "Open File" and yes.
    dialogs.yesNoAnswers.push_back(true);
    openThrough("input_button", video);
    waitForInputs();
    EXPECT_EQ(dialogs.messageLog(), QStringList(question));
    const QStringList added = addedValues();
    ASSERT_EQ(added.size(), 4) << added.join('\n').toStdString();
    EXPECT_TRUE(added[1].startsWith(german + "#1:") && added[1].contains(":lang=ger:"))
        << added[1].toStdString();
    EXPECT_TRUE(added[2].startsWith(english + "#1:") && added[2].contains(":lang=eng:"))
        << added[2].toStdString();
    EXPECT_TRUE(added[3].startsWith(french + "#1:") && added[3].contains(":lang=fre:"))
        << added[3].toStdString();
    EXPECT_EQ(comboText("subtitle_language_2"), "French");
    EXPECT_EQ(panel->subtitleFrame()->findChild<QTabWidget*>()->count(), 2);

    // Opened again (here as a drop or a file of the command line), nothing beside it is
    // new: no question.
    dialogs.calls.clear();
    panel->takeDroppedFiles({video});
    waitForInputs();
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();

    // From an empty window, "no" adds nothing.
    panel->clearInputs();
    dialogs.yesNoAnswers.push_back(false);
    panel->takeDroppedFiles({video});
    waitForInputs();
    EXPECT_EQ(dialogs.messageLog(), QStringList(question));
    EXPECT_EQ(addedValues().size(), 1);
    EXPECT_EQ(panel->subtitleFrame()->trackCount(), 1);
}

TEST_F(CompanionFilesTest, AnAudioFileOfSeveralTracksWaitsForTheChoiceAndKeepsTheNamesLanguage) {
    const QString video = copyOfMedia("video_only.mp4", "Film.mp4");
    // Two tracks (English, French) in a file the name calls Japanese.
    const QString audio = copyOfMedia("eng_fre_audio.mp4", "Film.jpn.m4a");
    const QString subtitle = copyOfMedia("subtitle.srt", "Film.de.srt");
    dialogs.yesNoAnswers.push_back(true);
    openThrough("input_button", video);
    TrackChoiceWindow* choice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (choice = window->findChild<TrackChoiceWindow*>()); }, 5000));
    EXPECT_FALSE(panel->muxSetup().subtitleTracks[0].input); // the subtitle waits for the choice
    choice->choiceMenu()->setCurrentIndex(1);
    choice->chooseButton()->click();
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.subtitleTracks[0].input.has_value(); }, 5000));
    EXPECT_EQ(setup.audioTracks[0].input, audio);
    EXPECT_EQ(setup.audioTracks[0].chosenId, 2);
    EXPECT_EQ(setup.audioTracks[0].languageCode, "jpn");
    EXPECT_EQ(comboText("audio_language"), "Japanese");
    EXPECT_EQ(setup.subtitleTracks[0].input, subtitle);
    EXPECT_EQ(setup.subtitleTracks[0].languageCode, "ger");
}

// Files given together (a drop, the command line) take the languages their names give,
// as companions do; an earlier output of the video is never offered.
TEST_F(CompanionFilesTest, FilesGivenTogetherTakeTheirNamesLanguages) {
    const QString video = copyOfMedia("video_only.mp4", "Ep (1) [x].mp4");
    const QString german = copyOfMedia("audio.ac3", "Ep (1) [x].de.ac3");
    const QString brazilian = copyOfMedia("subtitle.srt", "Ep (1) [x].pt-BR.srt");
    copyOfMedia("video_only.mp4", "Ep (1) [x].muxed_output.mp4");
    copyOfMedia("subtitle.srt", "Ep (1) [x].fr.srt");
    panel->takeDroppedFiles({brazilian, german, video});
    waitForInputs();
    // Only the French file beside it is offered: not the output, not the files given.
    EXPECT_EQ(dialogs.messageLog(), QStringList("yesno|Also Add|Also add: Ep (1) [x].fr.srt (French)?"));
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.audioTracks[0].input, german);
    EXPECT_EQ(setup.audioTracks[0].languageCode, "ger");
    EXPECT_EQ(setup.subtitleTracks[0].input, brazilian);
    EXPECT_EQ(setup.subtitleTracks[0].languageCode, "por");
}

} // namespace
} // namespace corvane::testing

// Container files (MKV, TS) in the Audio and Subtitle tabs: their tracks are offered by
// the IDs the muxer takes, image subtitles are refused with a message saying so, and
// names count in either case.
#include "frames_fixture.h"

#include "mux/mux_command.h"
#include "ui/common/hover_button.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/paths.h"

#include <QFile>
#include <QStandardPaths>

namespace corvane::testing {
namespace {

// Every test starts with an MKV video whose extension is in upper case, loaded with chapter import
// off.
class ContainerInputsTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
        openThrough("input_button", copyOfMedia("full.mkv", "Film.MKV"));
    }
    TrackChoiceWindow* choiceWindow() const { return window->findChild<TrackChoiceWindow*>(); }
};

// The upper-case extension is still taken as a video, and its frame rate is read from the
// container.
TEST_F(ContainerInputsTest, AnMkvVideoIsTakenInUpperCase) {
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.videoInput, dir.filePath("Film.MKV"));
    ASSERT_TRUE(setup.videoFrameRate);
    EXPECT_EQ(setup.videoFrameRate->text(), "23.976");
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
}

TEST_F(ContainerInputsTest, AudioTabOffersTheAudioTracksOfAnMkv) {
    openThrough("audio_input_button", copyOfMedia("full.mkv", "audio.mkv"));
    TrackChoiceWindow* choice = choiceWindow();
    ASSERT_NE(choice, nullptr);
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_EQ(setup.audioTracks[0].choices.size(), 2u);
    EXPECT_EQ(setup.audioTracks[0].choices[0].id, 2); // Matroska track numbers
    EXPECT_EQ(setup.audioTracks[0].choices[1].id, 3);
    // Index 1 picks ID 3, and the language and title shown come from that track.
    choice->choiceMenu()->setCurrentIndex(1);
    choice->chooseButton()->click();
    EXPECT_EQ(setup.audioTracks[0].chosenId, 3);
    EXPECT_EQ(comboText("audio_language"), "French");
    EXPECT_EQ(text("audio_title_entrybox"), "French AC-3");
}

TEST_F(ContainerInputsTest, SubtitleTabOffersTextTracksAndRefusesImageOnes) {
    const struct {
        const char* label;
        QString media;
        QString name;
        bool taken;
        int trackId;
        // Refused cases keep the default track id 1, and only this part of the refusal text is
        // matched.
        QString message; // part of the refusal
    } cases[] = {
        {"an SRT in upper case", "subtitle.srt", "S.SRT", true, 1, {}},
        {"WebVTT", "cues.vtt", "cues.vtt", true, 1, {}},
        {"MKV with SRT and ASS tracks: the first offered", "full.mkv", "subs.mkv", true, 4, {}},
        {"MKV with PGS only", "pgs.mkv", "pgs.mkv", false, 1,
         "holds only image subtitles (PGS), which cannot be stored in this MP4 as text."},
        {"TS without subtitles", "h264_eac3.ts", "plain.ts", false, 1, "has 0 text subtitle streams"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The log is cleared on each pass, so the message count checked below belongs to this case
        // alone.
        dialogs.calls.clear();
        const QString path = copyOfMedia(c.media, c.name);
        openThrough("subtitle_input_button", path);
        const SubtitleTrackSetup& track = panel->muxSetup().subtitleTracks[0];
        EXPECT_EQ(track.input.has_value(), c.taken);
        EXPECT_EQ(track.trackId, c.trackId);
        if (c.taken) {
            EXPECT_EQ(text("subtitle_input_entry"), path);
            EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
        } else {
            EXPECT_EQ(text("subtitle_input_entry"), "");
            ASSERT_EQ(dialogs.messageLog().size(), 1);
            EXPECT_TRUE(dialogs.messageLog().first().contains(c.message))
                << dialogs.messageLog().first().toStdString();
        }
        // Of these cases, only the MKV with two text tracks is expected to open a choice window;
        // the others skip this block.
        if (TrackChoiceWindow* choice = choiceWindow()) {
            // Two text tracks: the second one picked is the one the command takes.
            ASSERT_EQ(choice->choiceMenu()->count(), 2);
            choice->choiceMenu()->setCurrentIndex(1);
            choice->chooseButton()->click();
            // The second text track has ID 5, and the command built from the setup carries the
            // input as "path#5:".
            EXPECT_EQ(track.trackId, 5);
            const MuxCommand cmd = MuxCommand::form("MP4Box", panel->muxSetup());
            EXPECT_TRUE(cmd.arguments.join(' ').contains(path + "#5:"))
                << cmd.arguments.join(' ').toStdString();
            // Flushing deferred deletes removes the closed window, so the next case does not find
            // it through choiceWindow.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
} // namespace corvane::testing

namespace corvane::testing {
namespace {

using MkvChaptersTest = FramesTest;

// Needs an installed mkvextract; the one recorded tool call shows that the chapters are pulled
// through it.
TEST_F(MkvChaptersTest, ChaptersOfAnMkvVideoComeThroughMkvextract) {
    const QString mkvextract = QStandardPaths::findExecutable("mkvextract");
    ASSERT_FALSE(mkvextract.isEmpty()) << "mkvextract is not installed";
    ASSERT_EQ(config.saveMkvextractPath(quotedPath(mkvextract)), SaveResult::Saved);
    config.saveChapImport("on");
    const QString video = copyOfMedia("full.mkv", "Film.MKV");
    openThrough("input_button", video);
    ASSERT_EQ(tools.calls.size(), 1u);
    EXPECT_EQ(tools.calls[0].program, mkvextract);
    // Only the first three arguments are checked: the normalised video path, "chapters" and "-s".
    EXPECT_EQ(tools.calls[0].arguments.mid(0, 3), QStringList({normalisedPath(video), "chapters", "-s"}));
    // The chapters file is written beside the video, named after its stem.
    const QString chapters = dir.filePath("Film.txt");
    EXPECT_EQ(panel->muxSetup().chapterInput, normalisedPath(chapters));
    QFile file(chapters);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is compared line by line with empty lines dropped, as two chapters with their start
    // times and names.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Opening", "CHAPTER02=00:00:01.000",
                           "CHAPTER02NAME=Middle part"}));
    EXPECT_EQ(text("chapter_input_entry"), "Imported chapters from: \"Film.MKV\"");
}

} // namespace
} // namespace corvane::testing

/*
 * Tests the video frame through the shared FramesTest fixture: a video file is chosen through a
 * named button's open dialog or dropped, and the test checks the resulting MuxSetup, the frame's
 * fields and enabled states, and the messages the dialogs record. Sample media are copied into the
 * fixture's directory; a path given with dir.filePath alone names a file that does not exist.
 * Several tests switch the chapter-import setting and count the recorded tool calls, each of which
 * is one chapter dump. The last test builds a two-video Matroska file with ffmpeg to reach the
 * track choice.
 */
#include "frames_fixture.h"

#include "support/widgets/drop_simulator.h"

#include "ui/common/hover_button.h"

#include <QFileInfo>
#include <QProcess>

namespace corvane::testing {
namespace {

using VideoFrameTest = FramesTest;

TEST_F(VideoFrameTest, RefusedExtensionsNameTheirSuffixAndLeaveTheFieldOpen) {
    const struct {
        QString name;
        QString suffix;
    } cases[] = {{"movie.WMV", ".WMV"}, {"clip.flv", ".flv"}, {"noextension", ""}, {"a.mp4.txt", ".txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dialogs.calls.clear();
        // The paths are never created; the refusal rests on the extension. Each case must leave
        // the field enabled and empty, with start still locked.
        openThrough("input_button", dir.filePath(c.name));
        ASSERT_EQ(dialogs.messageLog().size(), 1);
        EXPECT_EQ(dialogs.messageLog().first(),
                  "information|Input Not Supported|" + unsupportedFileMessage(dir.filePath(c.name)));
        EXPECT_TRUE(dialogs.messageLog().first().endsWith("\"" + c.suffix + "\""));
        EXPECT_FALSE(panel->muxSetup().videoInput);
        EXPECT_TRUE(enabled("input_entry"));
        EXPECT_EQ(text("input_entry"), "");
        EXPECT_FALSE(enabled("start_button"));
    }
}

TEST_F(VideoFrameTest, DialogPathFillsTheFrameAndUnlocksTheWindow) {
    config.saveChapImport("off");
    // The space in the name checks that the default output keeps it: "My Film.mp4" becomes "My
    // Film.muxed_output.mp4" beside the video, and defaultOutputName is that name without ".mp4".
    const QString path = copyOfMedia("with_chapters.mp4", "My Film.mp4");
    openThrough("input_button", path);

    const MuxSetup& setup = panel->muxSetup();
    EXPECT_EQ(setup.videoInput, path);
    EXPECT_EQ(text("input_entry"), normalisedPath(path));
    EXPECT_FALSE(enabled("input_entry"));
    EXPECT_EQ(setup.output, normalisedPath(dir.filePath("My Film.muxed_output.mp4")));
    EXPECT_EQ(text("output_entry"), *setup.output);
    EXPECT_EQ(setup.defaultOutputName, "My Film.muxed_output");
    for (const char* name : {"output_button", "audio_input_button", "subtitle_input_button",
                             "chapter_input_button", "start_button", "show_command", "video_title_entrybox"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(setup.videoFrameRate, FrameRate::fromText("23.976"));
    EXPECT_EQ(text("fps_entry"), "23.976");
    // The rate comes from the file, so the fps field is locked; the language and "Main Video"
    // title come from the file as well.
    EXPECT_FALSE(enabled("fps_entry"));
    EXPECT_EQ(comboText("video_combo_language"), "English");
    EXPECT_EQ(text("video_title_entrybox"), "Main Video");
    EXPECT_EQ(titleOption(setup.videoTitle), ":name=Main Video");
    EXPECT_TRUE(dialogs.messageLog().isEmpty());
    const auto opens = dialogs.callsOf("open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].title, "Select A File");
    EXPECT_EQ(opens[0].text, "/");
    // Each extension appears in lower case and then upper case, except "264", which has no letters
    // and is listed once.
    EXPECT_EQ(
        opens[0].filter,
        "Supported Formats (*.avi *.mp4 *.m1v *.m2v *.m4v *.264 *.h264 *.hevc *.h265 *.mkv *.webm *.mov *.ts "
        "*.m2ts *.mts *.AVI *.MP4 *.M1V *.M2V *.M4V *.H264 *.HEVC *.H265 *.MKV *.WEBM *.MOV *.TS *.M2TS "
        "*.MTS)");
}

TEST_F(VideoFrameTest, DroppedPathsShowUnnormalised) {
    QDir(dir.path()).mkdir("My Videos");
    // A folder and file name with spaces make any rewriting of the path visible.
    const QString path = copyOfMedia("video_only.mp4", "My Videos/a b.mp4");
    // A file drop through the window, on the enabled button and on the disabled field,
    // and a path dropped as text.
    const std::function<bool()> drops[] = {
        [&] { return dropFiles(control("input_button"), {path}); },
        [&] { return dropFiles(control("input_entry"), {path}); },
        [&] { return dropText(control("input_entry"), path); },
    };
    // Each route starts from clearInputs with the field locked, so the drops onto the disabled
    // field must still be taken. The field then shows the path exactly as dropped, where the
    // dialog route shows normalisedPath.
    for (const auto& drop : drops) {
        panel->clearInputs();
        ASSERT_FALSE(enabled("input_entry"));
        EXPECT_TRUE(drop());
        waitForInputs();
        EXPECT_EQ(panel->muxSetup().videoInput, path);
        EXPECT_EQ(text("input_entry"), path);
        EXPECT_TRUE(enabled("start_button"));
    }
}

TEST_F(VideoFrameTest, EmbeddedChaptersAreImportedOnlyWhenTheSettingIsOn) {
    const QString video = copyOfMedia("with_chapters.mp4", "movie.mp4");
    const QString chapters = dir.filePath("movie.txt");

    // With the setting off, nothing runs and no movie.txt appears.
    config.saveChapImport("off");
    openThrough("input_button", video);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_FALSE(QFileInfo::exists(chapters));
    EXPECT_FALSE(panel->muxSetup().chapterInput);

    config.saveChapImport("on");
    openThrough("input_button", video);
    // The count is 1 after both opens, since the run with the setting off recorded no call.
    ASSERT_EQ(tools.calls.size(), 1u);
    EXPECT_EQ(tools.calls[0].program, builtMp4box());
    // The dump writes to a fresh short name beside the target first, then is moved in place.
    const QStringList args = tools.calls[0].arguments;
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.mid(0, 3), QStringList({normalisedPath(video), "-dump-chap-ogg", "-out"}));
    EXPECT_TRUE(args[3].startsWith(normalisedPath(QFileInfo(chapters).dir().filePath(".corvane-import-"))))
        << args[3].toStdString();
    // The temporary name is gone after the move, and only movie.txt remains. The field shows a
    // note naming the video instead of the path, and stays locked.
    EXPECT_FALSE(QFileInfo::exists(args[3]));
    EXPECT_TRUE(QFileInfo::exists(chapters));
    EXPECT_EQ(panel->muxSetup().chapterInput, normalisedPath(chapters));
    EXPECT_EQ(text("chapter_input_entry"), "Imported chapters from: \"movie.mp4\"");
    EXPECT_FALSE(enabled("chapter_input_entry"));

    // A video without chapters runs no dump and keeps the imported chapters.
    openThrough("input_button", copyOfMedia("video_only.mp4", "plain.mp4"));
    EXPECT_EQ(tools.calls.size(), 1u);
    EXPECT_EQ(panel->muxSetup().chapterInput, normalisedPath(chapters));
}

TEST_F(VideoFrameTest, FailedDumpTakesNoChaptersNotEvenAFileLeftThereEarlier) {
    const QString video = copyOfMedia("with_chapters.mp4", "movie.mp4");
    // A movie.txt already beside the video must not be taken as chapters when the dump fails.
    QFile stale(dir.filePath("movie.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Old\n");
    stale.close();

    tools.failAll = true;
    // The setting is left as the fixture sets it; the one recorded call shows the dump was still
    // attempted.
    openThrough("input_button", video);
    EXPECT_EQ(tools.calls.size(), 1u);
    EXPECT_FALSE(panel->muxSetup().chapterInput);
    EXPECT_EQ(text("chapter_input_entry"), "");
    // Never in silence: the box says which video and why.
    EXPECT_EQ(dialogs.messageLog(),
              QStringList{"error|Error|The chapters of \"movie.mp4\" could not be imported.\n\n"
                          "MP4Box ended with exit code 1."});
    dialogs.calls.clear();

    // A chapter file chosen before stays.
    const QString own = copyOfMedia("chapters.txt", "own.txt");
    // Chapters chosen by the user survive a later failed import of the same video.
    openThrough("chapter_input_button", own);
    openThrough("input_button", video);
    EXPECT_EQ(panel->muxSetup().chapterInput, own);
    EXPECT_EQ(text("chapter_input_entry"), own);
}

TEST_F(VideoFrameTest, ImportNeverReplacesAUsersOwnTextFileOfTheSameName) {
    const QString video = copyOfMedia("with_chapters.mp4", "movie.mp4");
    const QByteArray notes = "my own notes about this film\n";
    QFile own(dir.filePath("movie.txt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(notes);
    own.close();

    // The user's movie.txt must keep its bytes, so the import goes to movie.chapters.txt instead.
    config.saveChapImport("on");
    openThrough("input_button", video);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), notes);
    const QString imported = normalisedPath(dir.filePath("movie.chapters.txt"));
    EXPECT_EQ(panel->muxSetup().chapterInput, imported);
    EXPECT_TRUE(QFileInfo::exists(imported));

    // Opening the same video again reuses the identical import instead of piling up copies.
    openThrough("input_button", video);
    EXPECT_EQ(panel->muxSetup().chapterInput, imported);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("movie.chapters-2.txt")));
}

TEST_F(VideoFrameTest, UndeterminedLanguageSelectsTheEmptyNameAndTakesTheTitle) {
    config.saveChapImport("off");
    openThrough("input_button", copyOfMedia("with_chapters.mp4", "first.mp4"));
    ASSERT_EQ(comboText("video_combo_language"), "English");
    // MediaInfo leaves an undetermined language out of MP4 and MKV files; other
    // containers report it, as the code among the language's text forms.
    const QString second = copyOfMedia("und_titled.mp4", "second.mp4");
    // The canned report for the second file gives its video track a Language list of
    // "Undetermined", "und", "und". The combo must still select index 0, the empty name, while the
    // title comes through.
    media.cannedFrom(second, [](MediaReport& r) {
        for (MediaTrack& t : r.tracks)
            if (t.type == "Video")
                t.renditionLists.insert("Language", {"Undetermined", "und", "und"});
    });
    openThrough("input_button", second);
    EXPECT_EQ(control<QComboBox>("video_combo_language")->currentIndex(), 0);
    EXPECT_EQ(text("video_title_entrybox"), "Undetermined Cut");
    EXPECT_EQ(titleOption(panel->muxSetup().videoTitle), ":name=Undetermined Cut");
}

TEST_F(VideoFrameTest, RefusedVideoAfterAnAcceptedOneKeepsEverythingElse) {
    config.saveChapImport("off");
    openThrough("input_button", copyOfMedia("with_chapters.mp4", "movie.mp4"));
    const QString subtitle = copyOfMedia("subtitle.srt", "sub.srt");
    openThrough("subtitle_input_button", subtitle);
    const MuxSetup before = panel->muxSetup();

    // The .wmv is never created and is refused by its extension alone. The refusal clears the
    // previous video's input, rate, language and title, but the output, the subtitle and the
    // unlocked buttons stay.
    openThrough("input_button", dir.filePath("movie.wmv"));
    const MuxSetup& after = panel->muxSetup();
    EXPECT_FALSE(after.videoInput);
    EXPECT_FALSE(after.videoFrameRate);
    EXPECT_EQ(text("fps_entry"), "");
    EXPECT_EQ(control<QComboBox>("video_combo_language")->currentIndex(), 0);
    EXPECT_EQ(text("video_title_entrybox"), "");
    EXPECT_EQ(after.output, before.output);
    EXPECT_EQ(text("output_entry"), *before.output);
    EXPECT_EQ(after.subtitleTracks[0].input, subtitle);
    for (const char* name : {"output_button", "audio_input_button", "start_button", "show_command"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(VideoFrameTest, RawStreamsTakeTheFrameRateTheyState) {
    config.saveChapImport("off");
    // MediaInfo reads these x264 streams as 119.880 and 23.483 fps.
    const struct {
        const char* file;
        const char* fps;
    } cases[] = {{"video_5994_no_b.264", "59.940"}, {"video_23976_pyramid.h264", "23.976"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        openThrough("input_button", copyOfMedia(c.file, c.file));
        EXPECT_EQ(panel->muxSetup().videoFrameRate, FrameRate::fromText(c.fps));
        EXPECT_EQ(text("fps_entry"), c.fps);
    }
}

TEST_F(VideoFrameTest, SecondVideoWithoutAVideoTrackKeepsTheFrameRate) {
    config.saveChapImport("off");
    openThrough("input_button", copyOfMedia("with_chapters.mp4", "movie.mp4"));
    // An audio-only .mp4 is still taken as the video input, but having no video track it leaves
    // the first file's rate and language in place.
    const QString audioOnly = copyOfMedia("twelve_audio.mp4", "sound.mp4");
    openThrough("input_button", audioOnly);
    EXPECT_EQ(panel->muxSetup().videoInput, audioOnly);
    EXPECT_EQ(panel->muxSetup().videoFrameRate, FrameRate::fromText("23.976"));
    EXPECT_EQ(text("fps_entry"), "23.976");
    EXPECT_EQ(comboText("video_combo_language"), "English");
}

TEST_F(VideoFrameTest, RemoveButtonEmptiesTheFrameAndFollowsTheTitleRule) {
    // Nothing loaded: nothing to say, and the empty title field leaves the option empty.
    control<QPushButton>("delete_input_button")->click();
    EXPECT_TRUE(dialogs.messageLog().isEmpty());
    EXPECT_EQ(titleOption(panel->muxSetup().videoTitle), "");

    config.saveChapImport("off");
    openThrough("input_button", copyOfMedia("with_chapters.mp4", "movie.mp4"));
    // The profile is changed before removal so the reset to "None" can be seen.
    control<QComboBox>("dolby_v_profile_combo")->setCurrentIndex(2);
    control<QPushButton>("delete_input_button")->click();
    const MuxSetup& setup = panel->muxSetup();
    EXPECT_FALSE(setup.videoInput);
    EXPECT_FALSE(setup.videoFrameRate);
    EXPECT_EQ(titleOption(setup.videoTitle), ":name="); // the field held a title
    EXPECT_EQ(text("video_title_entrybox"), "");
    EXPECT_FALSE(enabled("video_title_entrybox"));
    EXPECT_EQ(text("input_entry"), "");
    EXPECT_EQ(text("fps_entry"), "");
    EXPECT_EQ(comboText("dolby_v_profile_combo"), "None");
    EXPECT_EQ(control<QComboBox>("video_combo_language")->currentIndex(), 0);
    // The output and the job buttons stay; the command then refuses the missing video.
    EXPECT_TRUE(setup.output);
    EXPECT_TRUE(enabled("start_button"));
    EXPECT_TRUE(enabled("show_command"));
}

} // namespace
} // namespace corvane::testing

namespace corvane::testing {
namespace {

// A file with two video tracks (the real transport stream's MPEG-2 video twice, as
// Matroska tracks 1 and 2): the frame asks which one, and the command names the one
// chosen by its ID; cancelling the choice takes no video at all.
TEST_F(VideoFrameTest, AFileOfSeveralVideoTracksAsksWhichOneAndTheCommandNamesIt) {
    config.saveChapImport("off");
    const QString two = dir.filePath("two videos.mkv");
    // Copies the transport stream's video twice into Matroska, so the file holds two video tracks.
    // ffmpeg must be found on PATH.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", sourceDir() + "/tests/media/real/ts/sample_h262_mpeg_audio.ts", "-map",
                  "0:v", "-map", "0:v", "-c", "copy", two});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().data();

    // The cancel round runs first, so the second round opens the same file into a frame with no
    // video.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "second chosen");
        openThrough("input_button", two);
        auto* choice = window->findChild<TrackChoiceWindow*>();
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->choiceMenu()->accessibleName(), "Video track");
        ASSERT_EQ(choice->choiceMenu()->count(), 2);
        const MuxSetup& setup = panel->muxSetup();
        if (cancel) {
            // Cancelling leaves no input and no track ID, and the field stays empty.
            choice->cancel();
            waitForInputs();
            EXPECT_FALSE(setup.videoInput);
            EXPECT_FALSE(setup.videoTrackId);
            EXPECT_EQ(text("input_entry"), "");
            continue;
        }
        // Row 1 is track ID 2, whose 29.970 rate replaces any earlier one. Its input in the video
        // part ends in "#2:" where single-track inputs use "#1:".
        choice->choiceMenu()->setCurrentIndex(1);
        choice->chooseButton()->click();
        waitForInputs();
        EXPECT_EQ(setup.videoTrackId, 2);
        EXPECT_EQ(setup.videoFrameRate, FrameRate::fromText("29.970"));
        const std::optional<CommandPart> part = videoPart(setup);
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->arguments.at(1).startsWith(two + "#2:")) << part->arguments.at(1).toStdString();
    }
}

} // namespace
} // namespace corvane::testing

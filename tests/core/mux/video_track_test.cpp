// The video by its ID in the file, on real files made by others: the ID MediaInfo gives
// (a transport stream's PID, a MOV's track ID, a Matroska track number) is the one the
// command names and the included muxer takes; a transport stream's program table is no
// chapter list.

#include "check/output_check.h"
#include "check/setup_expectation.h"
#include "media/media_report.h"
#include "media/video_frame_rate.h"
#include "mux/audio_track_choice.h"
#include "mux/mux_command.h"
#include "mux/video_track_choice.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

QString realMedia(const QString& name) {
    return corvane::testing::sourceDir() + QStringLiteral("/tests/media/real/") + name;
}

// Runs a program to its end; its standard output, or nullopt when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString()
                      << process.readAllStandardOutput().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The frames of a file's first video stream, as a player reads them.
int videoFrames(const QString& file) {
    const std::optional<QString> probed =
        runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                            "stream=nb_read_packets", "-of", "csv=p=0", file});
    // A transport stream lists its stream again under its program: the first line counts.
    return probed ? probed->section('\n', 0, 0).section(',', 0, 0).toInt() : -1;
}

// The setup the video frame and an audio tab make of these files.
MuxSetup setupOf(const QString& video, const QString& audio, const QString& output) {
    MuxSetup setup;
    const std::optional<MediaReport> videoReport = MediaInfoInspector().inspect(video);
    EXPECT_TRUE(videoReport);
    const VideoTrackCheck check = checkVideoTracks(*videoReport);
    EXPECT_EQ(check.choices.size(), 1u);
    setup.videoInput = video;
    setup.videoTrackId = check.choices.front().id;
    setup.videoFrameRate =
        FrameRate::fromText(videoFrameRate(video, *videoTrackOf(*videoReport, *setup.videoTrackId)));
    const std::optional<MediaReport> audioReport = MediaInfoInspector().inspect(audio);
    EXPECT_TRUE(audioReport);
    setup.audioTracks[0].input = audio;
    setup.audioTracks[0].offerChoices(checkAudioTracks(*audioReport).choices);
    setup.chooseOutput(output);
    return setup;
}

} // namespace

TEST(VideoTrack, RealFilesOfferTheirVideoByTheIdTheMuxerTakes) {
    const struct {
        QString file;
        std::vector<int> videoIds;
        bool chapters;
    } cases[] = {
        {"ts/sample_h262_mpeg_audio.ts", {256}, false}, // PID 256; its program table is a Menu
        {"mov/sowt-with-video.mov", {1}, false},
        {"mkv/sample_with_chapters.mkv", {1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::optional<MediaReport> report = MediaInfoInspector().inspect(realMedia(c.file));
        ASSERT_TRUE(report);
        std::vector<int> ids;
        for (const TrackChoice& choice : checkVideoTracks(*report).choices)
            ids.push_back(choice.id);
        EXPECT_EQ(ids, c.videoIds);
        EXPECT_EQ(holdsChapters(*report), c.chapters);
        if (c.file.endsWith(".ts")) // the case is only worth something while MediaInfo lists a menu
            EXPECT_TRUE(report->general()->value(media_field::kMenuCount).value_or("0") != "0");
    }
}

TEST(VideoTrack, TheVideoOfATransportStreamOrOfAMovWithAudioFirstIsMuxedAsVideo) {
    QTemporaryDir dir;
    // A MOV whose track 1 is its audio: the real file's tracks in the other order, its
    // PCM (which an MP4 of this muxer cannot hold) made AAC.
    const QString audioFirst = dir.filePath("audio_first.mov");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-i", realMedia("mov/sowt-with-video.mov"), "-map", "0:a",
                                   "-map", "0:v", "-c:v", "copy", "-c:a", "aac", audioFirst}));
    const struct {
        QString video, audio;
        int videoId;
        QString videoCodec, audioCodec;
    } cases[] = {
        {realMedia("ts/sample_h262_mpeg_audio.ts"), realMedia("ts/sample_h262_mpeg_audio.ts"), 256,
         "mpeg2video", "mp3"}, // MPEG-1 Layer II, which MP4 labels as MPEG audio
        {audioFirst, audioFirst, 2, "h264", "aac"},
        // H.264 PID 257 whose frame rate MediaInfo does not give: the container times it.
        {realMedia("ts/sd-hls0000000000.ts"), realMedia("ts/sd-hls0000000000.ts"), 257, "h264", "aac"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video.toStdString());
        const MuxSetup setup = setupOf(c.video, c.audio, dir.filePath(QStringLiteral("out%1.mp4").arg(++n)));
        EXPECT_EQ(setup.videoTrackId, c.videoId);
        if (c.video.endsWith("sd-hls0000000000.ts")) // the case is only worth something without a rate
            EXPECT_FALSE(setup.videoFrameRate);
        const MuxCommand command = MuxCommand::form(corvane::testing::builtMp4box(), setup);
        ASSERT_TRUE(command.ok());
        EXPECT_TRUE(command.arguments.at(1).startsWith(c.video + QStringLiteral("#%1:").arg(c.videoId)));
        ASSERT_TRUE(runTool(command.program, command.arguments));
        const std::optional<QString> probed =
            runTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of",
                                "csv=p=0", setup.lastOutput});
        ASSERT_TRUE(probed);
        // One line per stream, "codec,kind" (ffprobe may end a line with a comma).
        QStringList streams;
        for (const QString& line : probed->split('\n', Qt::SkipEmptyParts))
            streams << line.section(',', 0, 1).trimmed();
        EXPECT_EQ(streams.join(';'), QStringLiteral("%1,video;%2,audio").arg(c.videoCodec, c.audioCodec));
        const int frames = videoFrames(c.video);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(videoFrames(setup.lastOutput), frames);
        const OutputCheckResult check = checkOutput(expectationOf(setup));
        EXPECT_TRUE(check.matches()) << check.differences.join('\n').toStdString();
    }
}

// The default track of each kind as players see it: the command formed from a setup of
// two audio and two subtitle tracks, run by the included muxer and read back by ffprobe,
// and the output check that follows every job.

#include "check/output_check.h"
#include "check/setup_expectation.h"
#include "mux/mux_command.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Runs a program to its end; its standard output, or nullopt when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(DefaultTracks, ChosenDefaultsAreTheOnesFfprobeReadsAsDefault) {
    const struct {
        const char* what;
        int audioDefault, subtitleDefault; // tab index; -1: none chosen
        QString defaults;                  // disposition:default of video, audio 1, 2, subtitle 1, 2
    } cases[] = {
        {"none chosen: the first of each", -1, -1, "1,1,0,1,0"},
        {"second of each", 1, 1, "1,0,1,0,1"},
        {"first audio, second subtitle", 0, 1, "1,1,0,0,1"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxSetup setup;
        setup.videoInput = corvane::testing::testMedia("video_only.mp4");
        setup.videoFrameRate = FrameRate::fromText("25");
        setup.audioTracks.resize(2);
        setup.audioTracks[0].input = corvane::testing::testMedia("audio.m4a");
        setup.audioTracks[1].input = corvane::testing::testMedia("audio.ac3");
        for (AudioTrackSetup& track : setup.audioTracks)
            track.offerChoices({{1, "Only One Track"}});
        chooseDefaultTrack(setup.audioTracks, c.audioDefault);
        setup.subtitleTracks.resize(2);
        setup.subtitleTracks[0].input = corvane::testing::testMedia("subtitle.srt");
        setup.subtitleTracks[1].input = corvane::testing::testMedia("subtitle_second.srt");
        chooseDefaultTrack(setup.subtitleTracks, c.subtitleDefault);
        setup.chooseOutput(dir.filePath(QStringLiteral("out%1.mp4").arg(++n)));

        const MuxCommand command = MuxCommand::form(corvane::testing::builtMp4box(), setup);
        ASSERT_TRUE(command.ok());
        ASSERT_TRUE(run(command.program, command.arguments));
        const std::optional<QString> probed =
            run(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_type:stream_disposition=default", "-of",
                 "csv=p=0", setup.lastOutput});
        ASSERT_TRUE(probed);
        // One line per stream, "kind,default" (ffprobe may end a line with a comma).
        QStringList kinds, defaults;
        for (const QString& line : probed->split('\n', Qt::SkipEmptyParts)) {
            kinds << line.section(',', 0, 0).trimmed();
            defaults << line.section(',', 1, 1).trimmed();
        }
        EXPECT_EQ(kinds.join(','), "video,audio,audio,subtitle,subtitle");
        EXPECT_EQ(defaults.join(','), c.defaults);
        // A track written disabled is still a track of the output: the check finds all.
        const OutputCheckResult check = checkOutput(expectationOf(setup));
        EXPECT_TRUE(check.matches()) << check.differences.join('\n').toStdString();
    }
}

} // namespace

// Xvid AVI in its packed form (a P and a B picture in one chunk, placeholders after
// them, empty chunks while the encoder holds frames back): every picture of the MP4
// must be shown when the clip given to the encoder showed it.

#include <gtest/gtest.h>

#include <QFile>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

struct ShownFrame {
    double time = 0; // seconds
    double luma = 0; // average Y, 0-255
};

// The decoded pictures of a file's video in display order, with the times a player
// shows them at. Paths are relative to the working folder: the filter graph's own
// syntax never meets the temporary folder's name.
std::vector<ShownFrame> shownFrames(const QString& file) {
    const RunResult r =
        run(QStringLiteral("ffprobe"),
            {"-v", "error", "-f", "lavfi", "-i", "movie=" + file + ",signalstats", "-show_entries",
             "frame=best_effort_timestamp_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"});
    std::vector<ShownFrame> frames;
    for (const QString& line : r.lines()) {
        const QStringList fields = line.split(',');
        if (fields.size() == 2)
            frames.push_back({fields[0].toDouble(), fields[1].toDouble()});
    }
    return frames;
}

double streamDuration(const QString& file) {
    const RunResult r =
        run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=duration", "-of", "csv=p=0", file});
    return r.lines().isEmpty() ? -1 : r.lines().first().toDouble();
}

} // namespace

TEST(MuxPackedXvid, PicturesAreShownWhenTheClipShowedThem) {
    if (!run(QStringLiteral("ffmpeg"), {"-hide_banner", "-encoders"})
             .output.contains(QStringLiteral("libxvid")))
        GTEST_SKIP() << "this ffmpeg has no libxvid, the encoder that packs B-frames";
    const struct {
        const char* label;
        QString source; // an ffmpeg lavfi source
        QString rate;   // its frame rate
        int whiteFrame; // the frame painted white
        int bFrames;    // Xvid's B-frames in a row
    } cases[] = {
        {"moving picture at 29.97", "testsrc=size=320x240:rate=30000/1001:d=6", "30000/1001", 30, 2},
        // A still picture: the encoder codes most frames as placeholders for the one before.
        {"still picture at 29.97", "color=c=gray:size=320x240:rate=30000/1001:d=6", "30000/1001", 30, 2},
        {"moving picture at 25, one B-frame", "testsrc=size=320x240:rate=25:d=4", "25", 17, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WorkDir work;
        ASSERT_TRUE(
            ffmpeg({"-f", "lavfi", "-i", c.source, "-vf",
                    QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='eq(n,%1)'")
                        .arg(c.whiteFrame),
                    "-c:v", "libxvid", "-bf", QString::number(c.bFrames), "-vtag", "XVID", "in.avi"}));
        const RunResult r = runMuxer({"-add", "in.avi#1", "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

        const QStringList rate = c.rate.split('/');
        const double frameTime =
            rate.size() == 2 ? rate[1].toDouble() / rate[0].toDouble() : 1 / rate[0].toDouble();
        const std::vector<ShownFrame> in = shownFrames("in.avi");
        const std::vector<ShownFrame> out = shownFrames("out.mp4");
        ASSERT_FALSE(out.empty());

        // The first and the marked frame at the time the clip had them.
        EXPECT_NEAR(out.front().time, 0, 0.0005);
        int white = -1;
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].luma > 200) {
                EXPECT_EQ(white, -1) << "a second white frame at " << out[i].time;
                white = int(i);
            }
            if (i > 0) {
                EXPECT_GT(out[i].time, out[i - 1].time) << i;
            }
        }
        ASSERT_GE(white, 0) << "no white frame in the output";
        EXPECT_NEAR(out[size_t(white)].time, c.whiteFrame * frameTime, 0.0005);

        // Without placeholders (a moving picture) every picture is one the AVI decodes
        // to, in its order, one frame after the other from 0. Placeholders are not
        // written: the frame before them stays on screen for their time.
        if (out.size() == in.size()) {
            for (size_t i = 0; i < out.size(); ++i) {
                EXPECT_EQ(out[i].luma, in[i].luma) << i;
                EXPECT_NEAR(out[i].time, double(i) * frameTime, 0.0005) << i;
            }
        }

        // The track lasts as long as the pictures the encoder gave out: none added at the start.
        EXPECT_NEAR(streamDuration("out.mp4"), in.size() * frameTime, 0.0005);
    }
}

// Dolby Vision profile 5 gets the sample entry players look for, "dvh1" (parameter
// sets in the entry) or "dvhe" (also in the samples); profile 8 keeps its HEVC entry.

#include <gtest/gtest.h>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

// Asks ffprobe for the first video stream's codec tag as CSV without a label. Trimming and
// removing commas leaves the bare tag, such as "dvh1".
QString sampleEntry(const QString& path) {
    const RunResult r = run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_tag_string", "-of", "csv=p=0", path});
    return r.output.trimmed().remove(',');
}

} // namespace

TEST(MuxDolbyVision, ProfileFiveSaysDolbyVisionInItsSampleEntry) {
    WorkDir work;
    const QString raw = work.path("in.hevc");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "1", "-i", "testsrc=size=320x240:rate=25", "-c:v", "libx265",
                        "-x265-params", "log-level=error", "-pix_fmt", "yuv420p10le", raw}));
    // The same raw stream is wrapped twice, once tagged hvc1 and once hev1, so the rows can
    // compare which entry profile 5 gets from each.
    ASSERT_TRUE(ffmpeg({"-r", "25", "-i", raw, "-c", "copy", "-tag:v", "hvc1", work.path("hvc1.mp4")}));
    ASSERT_TRUE(ffmpeg({"-r", "25", "-i", raw, "-c", "copy", "-tag:v", "hev1", work.path("hev1.mp4")}));
    // Profile 5 gives dvh1 from a raw stream or an hvc1 track, and dvhe from an hev1 track.
    // Profile 8 keeps hev1, even when built from the raw stream.
    const struct {
        const char* label;
        QString add;
        QString entry;
    } cases[] = {
        {"profile 5 from a raw stream", "in.hevc#1:fps=25:dv-profile=5", "dvh1"},
        {"profile 5 from an hvc1 track", "hvc1.mp4#1:dv-profile=5", "dvh1"},
        {"profile 5 from an hev1 track", "hev1.mp4#1:dv-profile=5", "dvhe"},
        {"profile 8.1 keeps its entry", "hev1.mp4#1:dv-profile=8.hdr10", "hev1"},
        {"profile 8.2 keeps its entry", "in.hevc#1:fps=25:dv-profile=8.bt709", "hev1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult r = runMuxer({"-add", c.add, "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(sampleEntry(work.path("out.mp4")), c.entry);
        const auto report = inspect(work.path("out.mp4"));
        ASSERT_TRUE(report);
        EXPECT_TRUE(value(*report, "Video", "HDR_Format").startsWith("Dolby Vision"))
            << value(*report, "Video", "HDR_Format").toStdString();
        // Every picture is there: the entry changed its name only.
        const QString input = work.path(c.add.section('#', 0, 0));
        const auto source = inspect(input);
        ASSERT_TRUE(source);
        // The raw stream was made as 1 second at 25 frames per second, so 25 frames are expected.
        // For an MP4 input, MediaInfo's count of the source is used instead.
        const QString frames = input.endsWith(".hevc") ? "25" : value(*source, "Video", "FrameCount");
        EXPECT_EQ(value(*report, "Video", "FrameCount"), frames);
    }
}

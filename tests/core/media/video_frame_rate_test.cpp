#include "bitstream/stream_frame_rate.h"
#include "media/video_frame_rate.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
namespace bs = corvane::bitstream;

namespace {

QByteArray head(const QString& name, int bytes) {
    QFile file(corvane::testing::testMedia(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << name.toStdString();
    return file.read(bytes);
}

// Real encoder output, read by the real MediaInfo: the rate the program takes beside the
// one MediaInfo gives for the same track.
TEST(VideoFrameRate, RawStreamsTakeTheRateTheyState) {
    const struct {
        const char* file;
        const char* mediaInfo; // what MediaInfo says (for the record)
        const char* taken;
        bool raw = true; // the stream's own rate is read with the report
    } cases[] = {
        {"video_5994_no_b.264", "119.880", "59.940"},     // x264 without B-frames
        {"video_23976_pyramid.h264", "23.483", "23.976"}, // x264 with a B-pyramid
        {"video.h264", "23.976", "23.976"},               // x264 with B-frames
        {"video_2997.hevc", "29.970", "29.970"},          // x265
        {"video_no_timing.h265", "", ""},                 // no timing: MediaInfo's, here none
        {"with_chapters.mp4", "23.976", "23.976", false}, // a container: MediaInfo's
        {"video.avi", "23.976", "23.976", false},
        {"plain.mkv", "23.976", "23.976", false},
    };
    for (const auto& c : cases) {
        const auto report = MediaInfoInspector().inspect(corvane::testing::testMedia(c.file));
        ASSERT_TRUE(report) << c.file;
        const auto videos = report->tracksOfType(QStringLiteral("Video"));
        ASSERT_EQ(videos.size(), 1u) << c.file;
        EXPECT_EQ(videos[0]->value(media_field::kFrameRate).value_or(QString()).toStdString(), c.mediaInfo)
            << c.file;
        EXPECT_EQ(videoFrameRate(corvane::testing::testMedia(c.file), *videos[0]).toStdString(), c.taken)
            << c.file;
        // Taken from the report alone, as the window does: the file is not read again.
        EXPECT_EQ(videoFrameRate(*videos[0]).toStdString(), c.taken) << c.file;
        EXPECT_EQ(videos[0]->value(media_field::kStatedFrameRate).has_value(), c.raw) << c.file;
    }
}

TEST(StreamFrameRate, ExactFractionsFromTheParameterSets) {
    const struct {
        const char* file;
        bs::VideoCodec codec;
        std::optional<bs::FrameRate> rate;
    } cases[] = {
        {"video_5994_no_b.264", bs::VideoCodec::H264, bs::FrameRate{60000, 1001}},
        {"video_23976_pyramid.h264", bs::VideoCodec::H264, bs::FrameRate{24000, 1001}},
        {"video_2997.hevc", bs::VideoCodec::Hevc, bs::FrameRate{30000, 1001}},
        {"video_no_timing.h265", bs::VideoCodec::Hevc, std::nullopt},
        {"with_chapters.mp4", bs::VideoCodec::H264, std::nullopt}, // no start code first
        {"video_2997.hevc", bs::VideoCodec::H264, std::nullopt},   // no H.264 parameter set
    };
    for (const auto& c : cases) {
        const QByteArray bytes = head(c.file, 1 << 20);
        const auto rate = bs::frameRateOfStream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                size_t(bytes.size()), c.codec);
        EXPECT_EQ(rate, c.rate) << c.file;
        EXPECT_EQ(bs::readStreamFrameRate(corvane::testing::testMedia(c.file).toStdString(), c.codec), c.rate)
            << c.file;
    }
    EXPECT_EQ(bs::readStreamFrameRate("/nonexistent/video.264", bs::VideoCodec::H264), std::nullopt);
    EXPECT_EQ(bs::frameRateText({60000, 1001}), "59.940");
    EXPECT_EQ(bs::frameRateText({25, 1}), "25.000");
}

// A stream cut anywhere inside its parameter sets gives no rate rather than a wrong one
// or a read past the end.
TEST(StreamFrameRate, CutStreamsGiveNoRate) {
    for (const auto& [file, codec] : {std::pair{"video_5994_no_b.264", bs::VideoCodec::H264},
                                      std::pair{"video_2997.hevc", bs::VideoCodec::Hevc}}) {
        const QByteArray bytes = head(file, 1 << 20);
        const auto full = bs::frameRateOfStream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                size_t(bytes.size()), codec);
        ASSERT_TRUE(full) << file;
        for (int size = 0; size < 200; ++size) {
            const auto cut = bs::frameRateOfStream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                   size_t(size), codec);
            EXPECT_TRUE(!cut || *cut == *full) << file << " cut at " << size;
        }
    }
}

} // namespace

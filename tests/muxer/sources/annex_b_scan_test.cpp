// The muxer's own H.264/HEVC splitter against FFmpeg's parsers on real encoder output:
// the same pictures, key flags and display order, and frames that tile the file; and
// its length-prefixed samples against FFmpeg's MP4 muxer.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "muxer/support/mux_test_support.h"
#include "sources/annex_b_scanner.h"
#include "sources/raw_video_source.h"

using namespace muxtest;
using mp4mux::RawFrame;

namespace {

// Frames of a byte stream as FFmpeg's parser splits and orders them.
std::vector<RawFrame> parserFrames(const QByteArray& data, AVCodecID codec) {
    std::vector<RawFrame> frames;
    AVCodecParserContext* parser = av_parser_init(codec);
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    std::vector<uint8_t> buf(data.begin(), data.end());
    buf.resize(buf.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const uint8_t* p = buf.data();
    int left = int(data.size());
    for (bool flushing = false;;) {
        uint8_t* out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser, avctx, &out, &outSize, flushing ? nullptr : p,
                                          flushing ? 0 : left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (outSize > 0) {
            RawFrame f;
            f.size = outSize;
            f.key = parser->key_frame == 1;
            f.order = parser->output_picture_number;
            frames.push_back(f);
        }
        if (flushing)
            break;
        p += used;
        left -= used;
        if (left == 0)
            flushing = true;
    }
    av_parser_close(parser);
    avcodec_free_context(&avctx);
    if (!frames.empty())
        frames.front().key = true;
    mp4mux::assignDisplayOrder(frames);
    return frames;
}

struct ScanCase {
    const char* name;
    QStringList encode; // ffmpeg arguments up to the output name
    const char* extension;
    // Changes to the encoder's output: bytes put in front, bytes cut from the end.
    QByteArray prefix = {};
    int cut = 0;
};

class AnnexBScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(AnnexBScan, MatchesFFmpegParser) {
    const ScanCase& c = GetParam();
    WorkDir work;
    const QString encoded = work.path(QStringLiteral("encoded") + c.extension);
    QStringList args = {"-f", "lavfi", "-t", "3", "-i", "testsrc2=size=320x240:rate=25"};
    args << c.encode << "-an" << encoded;
    ASSERT_TRUE(ffmpeg(args)) << c.name;
    QByteArray data = c.prefix + readAll(encoded);
    data.chop(c.cut);
    const QString input = work.path(QStringLiteral("input") + c.extension);
    ASSERT_TRUE(writeAll(input, data));

    const bool hevc = QString(c.extension) == ".hevc";
    std::vector<RawFrame> ours;
    std::string error;
    const auto result = mp4mux::scanAnnexB(
        input.toStdString(), hevc, ours, [](double, double) {}, error);
    ASSERT_EQ(result, mp4mux::AnnexBScanResult::Done) << c.name << ": " << error;
    if (!ours.empty())
        ours.front().key = true;
    mp4mux::assignDisplayOrder(ours);
    const std::vector<RawFrame> ref = parserFrames(data, hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);

    ASSERT_EQ(ours.size(), ref.size()) << c.name;
    ASSERT_FALSE(ours.empty());
    int64_t end = ours.front().offset;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].key, ref[i].key) << c.name << " frame " << i;
        EXPECT_EQ(ours[i].display, ref[i].display) << c.name << " frame " << i;
        EXPECT_EQ(ours[i].offset, end) << c.name << " frame " << i;
        end = ours[i].offset + ours[i].size;
    }
    EXPECT_EQ(end, data.size()) << c.name;
}

// An SEI message (user data, 16-byte identifier and one byte) ahead of everything else.
const QByteArray kLeadingSei = QByteArray::fromHex("0000000106051100112233445566778899aabbccddeeff0080");
const QByteArray kLeadingHevcSei =
    QByteArray::fromHex("000000014e01051100112233445566778899aabbccddeeff0080");

INSTANTIATE_TEST_SUITE_P(
    Streams, AnnexBScan,
    ::testing::Values(
        ScanCase{"h264_b_pyramid", {"-c:v", "libx264", "-bf", "3", "-g", "30"}, ".h264"},
        ScanCase{"h264_poc_type_2", {"-c:v", "libx264", "-x264-params", "bframes=0:keyint=20"}, ".h264"},
        ScanCase{"h264_aud_open_gop",
                 {"-c:v", "libx264", "-x264-params", "aud=1:repeat-headers=1:open-gop=1:keyint=12:bframes=3"},
                 ".h264"},
        ScanCase{"h264_interlaced", {"-c:v", "libx264", "-x264-params", "tff=1:bframes=2"}, ".h264"},
        ScanCase{"h264_leading_sei", {"-c:v", "libx264", "-bf", "2"}, ".h264", kLeadingSei},
        ScanCase{"h264_truncated_last_nal", {"-c:v", "libx264", "-bf", "2"}, ".h264", {}, 700},
        ScanCase{"hevc_b_frames", {"-c:v", "libx265", "-x265-params", "bframes=3:log-level=error"}, ".hevc"},
        ScanCase{"hevc_open_gop",
                 {"-c:v", "libx265", "-x265-params",
                  "keyint=12:min-keyint=12:open-gop=1:bframes=4:log-level=error"},
                 ".hevc"},
        ScanCase{"hevc_leading_sei_truncated",
                 {"-c:v", "libx265", "-x265-params", "bframes=2:log-level=error"},
                 ".hevc",
                 kLeadingHevcSei,
                 500}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Sample bytes and the avcC record of a file's video track, as ffprobe hashes them.
QString videoDataHashes(const QString& file) {
    return run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_data_hash", "MD5", "-show_entries",
                           "packet=data_hash:stream=extradata_hash", "-of", "csv=p=0", file})
        .output;
}

// The muxer writes length-prefixed samples and the avcC record itself; they must be
// the very bytes FFmpeg's own MP4 muxer makes from the same stream.
TEST(AnnexBMux, SamplesAndRecordMatchFFmpeg) {
    const QStringList encodes[] = {
        {"-c:v", "libx264", "-bf", "3"},
        {"-c:v", "libx264", "-profile:v", "high10", "-pix_fmt", "yuv420p10le", "-x264-params",
         "slices=4:aud=1:repeat-headers=1"},
    };
    for (const QStringList& encode : encodes) {
        WorkDir work;
        QStringList args = {"-f", "lavfi", "-t", "2", "-i", "testsrc2=size=320x240:rate=25"};
        args << encode << "in.h264";
        ASSERT_TRUE(ffmpeg(args)) << encode.join(' ').toStdString();
        ASSERT_TRUE(ffmpeg({"-framerate", "25", "-i", "in.h264", "-c", "copy", "ffmpeg.mp4"}));
        const RunResult r = runMuxer({"-add", "in.h264#1:fps=25:ID=1", "-new", "ours.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QString ours = videoDataHashes("ours.mp4");
        EXPECT_FALSE(ours.trimmed().isEmpty());
        EXPECT_EQ(ours, videoDataHashes("ffmpeg.mp4")) << encode.join(' ').toStdString();
    }
}

} // namespace

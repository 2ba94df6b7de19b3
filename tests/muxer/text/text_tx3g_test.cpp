#include "muxer/support/text_test_util.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace texttest;

TEST(TextTx3g, SamplesCarryTheLengthThenTheText) {
    const struct {
        std::string text;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"", {0, 0}},
        {"Hi\n\xC3\xA9", {0, 5, 'H', 'i', '\n', 0xC3, 0xA9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mp4mux::tx3gSample(c.text), c.expected);

    // Past 65535 bytes the text is cut, and never inside a UTF-8 sequence.
    std::string huge;
    while (huge.size() < 70000)
        huge += "\xE2\x82\xAC"; // three bytes each
    const auto sample = mp4mux::tx3gSample(huge);
    const size_t length = sample[0] << 8 | sample[1];
    EXPECT_EQ(length, 65535u - 65535u % 3);
    EXPECT_EQ(sample.size(), length + 2);
}

// Writes cues as a tx3g track with FFmpeg's mov muxer, the way the mux pipeline does,
// and has the ffmpeg program read them back as SRT.
TEST(TextTx3g, FfmpegReadsTheTrackBack) {
    TempDir dir;
    const std::string path = dir.file("text.mp4");
    AVFormatContext* out = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()), 0);
    AVStream* st = avformat_new_stream(out, nullptr);
    st->time_base = AVRational{1, 1000};
    st->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    st->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
    const auto description = mp4mux::tx3gSampleDescription();
    st->codecpar->extradata =
        static_cast<uint8_t*>(av_mallocz(description.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(st->codecpar->extradata, description.data(), description.size());
    st->codecpar->extradata_size = static_cast<int>(description.size());
    ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(out, nullptr), 0);
    const struct {
        int64_t start;
        int64_t duration;
        std::string text;
    } samples[] = {
        {0, 1000, ""}, {1000, 1500, "Hello \xC3\xA9"}, {2500, 500, ""}, {3000, 1000, "two\nlines"}};
    for (const auto& s : samples) {
        const auto bytes = mp4mux::tx3gSample(s.text);
        AVPacket* pkt = av_packet_alloc();
        ASSERT_GE(av_new_packet(pkt, static_cast<int>(bytes.size())), 0);
        std::memcpy(pkt->data, bytes.data(), bytes.size());
        pkt->pts = pkt->dts = av_rescale_q(s.start, AVRational{1, 1000}, st->time_base);
        pkt->duration = av_rescale_q(s.duration, AVRational{1, 1000}, st->time_base);
        pkt->flags |= AV_PKT_FLAG_KEY;
        ASSERT_GE(av_interleaved_write_frame(out, pkt), 0);
        av_packet_free(&pkt);
    }
    ASSERT_GE(av_write_trailer(out), 0);
    avio_closep(&out->pb);
    avformat_free_context(out);

    const RunResult r = run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "srt", "-"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::string srt = r.output;
    srt.erase(std::remove(srt.begin(), srt.end(), '\r'), srt.end());
    // The decoder applies the description's default style (Serif, 18), so reading it back
    // shows that FFmpeg took the description as well as the samples; empty samples are gaps.
    EXPECT_EQ(srt,
              "1\n00:00:01,000 --> 00:00:02,500\n<font face=\"Serif\" size=\"18\">Hello \xC3\xA9</font>\n\n"
              "2\n00:00:03,000 --> 00:00:04,000\n<font face=\"Serif\" size=\"18\">two\nlines</font>\n\n");
}

} // namespace

#include "muxer/support/text_test_util.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace texttest;
using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// A DVD subpicture of `lines` lines of 720 pixels alternating two colours (360 bytes of
// run-length code per line, so a few lines need several packets), with a stop-display
// command `stopTicks` after the start when stopTicks >= 0.
Bytes makeSpu(int lines, int stopTicks) {
    Bytes rle;
    std::vector<size_t> lineStart;
    for (int field = 0; field < 2; ++field)
        for (int y = field; y < lines; y += 2) {
            lineStart.push_back(rle.size());
            for (int x = 0; x < 360; ++x)
                rle.push_back(0x45 + (y % 2) * 0x11); // two one-pixel runs
        }
    const unsigned top = 4, bottom = static_cast<unsigned>(4 + 360 * ((lines + 1) / 2));
    Bytes spu(4);
    spu.insert(spu.end(), rle.begin(), rle.end());
    const unsigned ctrl = static_cast<unsigned>(spu.size());
    Bytes cmds = {0x03,
                  0x01,
                  0x23,
                  0x04,
                  0xFF,
                  0xF0,
                  0x05,
                  0x00,
                  0x02,
                  0xCF,
                  0x00,
                  static_cast<uint8_t>(((lines - 1) >> 8) & 0x0F),
                  static_cast<uint8_t>(lines - 1),
                  0x06};
    put16(cmds, top);
    put16(cmds, bottom);
    cmds.push_back(0x01);
    cmds.push_back(0xFF);
    const unsigned second = ctrl + 4 + static_cast<unsigned>(cmds.size());
    put16(spu, 0);
    put16(spu, stopTicks >= 0 ? second : ctrl);
    spu.insert(spu.end(), cmds.begin(), cmds.end());
    if (stopTicks >= 0) {
        put16(spu, static_cast<unsigned>(stopTicks));
        put16(spu, second);
        spu.push_back(0x02);
        spu.push_back(0xFF);
    }
    spu[0] = static_cast<uint8_t>(spu.size() >> 8);
    spu[1] = static_cast<uint8_t>(spu.size());
    spu[2] = static_cast<uint8_t>(ctrl >> 8);
    spu[3] = static_cast<uint8_t>(ctrl);
    return spu;
}

// One 2048-byte MPEG-2 pack holding a private stream 1 packet, padded.
std::string pack(const uint8_t* payload, size_t size, int subStream, int64_t pts) {
    Bytes p = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
    Bytes pes = {0x81, static_cast<uint8_t>(pts >= 0 ? 0x80 : 0), static_cast<uint8_t>(pts >= 0 ? 5 : 0)};
    if (pts >= 0) {
        pes.push_back(static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
        pes.push_back(static_cast<uint8_t>(pts >> 22));
        pes.push_back(static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1));
        pes.push_back(static_cast<uint8_t>(pts >> 7));
        pes.push_back(static_cast<uint8_t>(((pts << 1) & 0xFE) | 1));
    }
    pes.push_back(static_cast<uint8_t>(subStream));
    pes.insert(pes.end(), payload, payload + size);
    p.insert(p.end(), {0, 0, 1, 0xBD});
    put16(p, static_cast<unsigned>(pes.size()));
    p.insert(p.end(), pes.begin(), pes.end());
    const size_t pad = 2048 - p.size();
    if (pad >= 6) {
        p.insert(p.end(), {0, 0, 1, 0xBE});
        put16(p, static_cast<unsigned>(pad - 6));
        p.insert(p.end(), pad - 6, 0xFF);
    }
    return std::string(p.begin(), p.end());
}

struct Entry {
    int64_t timeMs;
    int lines;
    int stopTicks; // -1: no stop-display command
};

constexpr size_t kChunk = 2000;

const char* const kIdxHeader = "# VobSub index file, v7 (do not modify this line!)\n"
                               "size: 720x576\r\n"
                               "org: 0, 0\n"
                               "palette: 000000, ffffff, 808080, ff0000, 00ff00, 0000ff, ffff00, 00ffff, "
                               "ff00ff, 101010, 202020, 303030, 404040, 505050, 606060, 707070\n"
                               "\n"
                               "# Language index in use\n"
                               "langidx: 0\n";
const char* const kFfmpegExtradata =
    "size: 720x576\norg: 0, 0\n"
    "palette: 000000, ffffff, 808080, ff0000, 00ff00, 0000ff, ffff00, 00ffff, ff00ff, 101010, 202020, "
    "303030, 404040, 505050, 606060, 707070\n";

// Writes base.idx and base.sub. Subpictures larger than a pack are split; a packet of
// another sub-stream follows each subpicture, or with `interleave` sits between its parts
// (as on multi-language discs; FFmpeg's demuxer stops there, so only our own reader is
// checked with it).
std::vector<Bytes> writeVobSub(const std::string& base, const std::vector<Entry>& entries,
                               bool interleave = false) {
    std::string sub;
    std::string idx = std::string(kIdxHeader) + "id: de, index: 0\n";
    std::vector<Bytes> spus;
    for (const auto& e : entries) {
        const Bytes spu = makeSpu(e.lines, e.stopTicks);
        spus.push_back(spu);
        char line[96];
        std::snprintf(line, sizeof line, "timestamp: %02d:%02d:%02d:%03d, filepos: %09zx\n",
                      int(e.timeMs / 3600000), int(e.timeMs / 60000 % 60), int(e.timeMs / 1000 % 60),
                      int(e.timeMs % 1000), sub.size());
        idx += line;
        for (size_t off = 0; off < spu.size(); off += kChunk) {
            sub += pack(spu.data() + off, std::min(kChunk, spu.size() - off), 0x20,
                        off == 0 ? e.timeMs * 90 : -1);
            if (interleave && off == 0 && spu.size() > kChunk)
                sub += pack(spu.data(), 100, 0x21, -1);
        }
        if (!interleave)
            sub += pack(spu.data(), 100, 0x21, e.timeMs * 90);
    }
    writeFile(base + ".idx", idx);
    writeFile(base + ".sub", sub);
    return spus;
}

const std::vector<Entry> kEntries = {
    {1000, 2, 87},  // stop display after 87 ticks (989 ms)
    {3000, 8, -1},  // no stop: until the next one; spans two packs
    {5000, 2, 400}, // stop after 4551 ms, past the next one: cut to it
    {6000, 2, 105}, // the last keeps its own 1194 ms
};

TEST(TextVobSub, ReassemblesSubpicturesAsFfmpegReadsThem) {
    TempDir dir;
    const std::string base = dir.file("sub title");
    const auto spus = writeVobSub(base, kEntries);

    mp4mux::VobSubTrack track;
    std::string error;
    ASSERT_TRUE(mp4mux::readVobSub(base + ".idx", track, error)) << error;
    EXPECT_EQ(track.width, 720);
    EXPECT_EQ(track.height, 576);
    EXPECT_EQ(track.language, "de");
    EXPECT_EQ(track.idxHeader, kFfmpegExtradata);
    ASSERT_EQ(track.packets.size(), kEntries.size());
    const int64_t durations[] = {989, 2000, 1000, 1194};
    for (size_t i = 0; i < kEntries.size(); ++i) {
        EXPECT_EQ(track.packets[i].startMs, kEntries[i].timeMs) << i;
        EXPECT_EQ(track.packets[i].durationMs, durations[i]) << i;
        EXPECT_EQ(track.packets[i].data, spus[i]) << i;
    }

    // FFmpeg's own vobsub demuxer must see the same subpictures and the same header.
    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, (base + ".idx").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    const AVCodecParameters* par = ctx->streams[0]->codecpar;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(par->extradata), par->extradata_size), track.idxHeader);
    AVPacket* pkt = av_packet_alloc();
    size_t n = 0;
    while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == 0 && n < track.packets.size()) {
            EXPECT_EQ(Bytes(pkt->data, pkt->data + pkt->size), track.packets[n].data) << n;
            EXPECT_EQ(av_rescale_q(pkt->pts, ctx->streams[0]->time_base, AVRational{1, 1000}),
                      track.packets[n].startMs);
            ++n;
        }
        av_packet_unref(pkt);
    }
    EXPECT_EQ(n, track.packets.size());
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
}

TEST(TextVobSub, SkipsOtherSubStreamsBetweenTheParts) {
    TempDir dir;
    const auto spus = writeVobSub(dir.file("mixed"), kEntries, true);
    mp4mux::VobSubTrack track;
    std::string error;
    ASSERT_TRUE(mp4mux::readVobSub(dir.file("mixed.idx"), track, error)) << error;
    ASSERT_EQ(track.packets.size(), spus.size());
    for (size_t i = 0; i < spus.size(); ++i)
        EXPECT_EQ(track.packets[i].data, spus[i]) << i;
}

TEST(TextVobSub, ReadsWhatMkvextractWrites) {
    TempDir dir;
    const auto spus = writeVobSub(dir.file("made"), kEntries);
    ASSERT_EQ(run({"mkvmerge", "-q", "-o", dir.file("sub.mkv"), dir.file("made.idx")}).status, 0);
    ASSERT_EQ(run({"mkvextract", dir.file("sub.mkv"), "tracks", "0:" + dir.file("extracted.idx")}).status, 0);
    mp4mux::VobSubTrack track;
    std::string error;
    ASSERT_TRUE(mp4mux::readVobSub(dir.file("extracted.idx"), track, error)) << error;
    EXPECT_EQ(track.language, "de");
    ASSERT_EQ(track.packets.size(), spus.size());
    for (size_t i = 0; i < spus.size(); ++i) {
        EXPECT_EQ(track.packets[i].startMs, kEntries[i].timeMs);
        EXPECT_EQ(track.packets[i].data, spus[i]);
        EXPECT_GT(track.packets[i].durationMs, 0);
    }
}

TEST(TextVobSub, LastSubpictureWithoutStopStillLasts) {
    TempDir dir;
    writeVobSub(dir.file("x"), {{500, 2, -1}});
    mp4mux::VobSubTrack track;
    std::string error;
    ASSERT_TRUE(mp4mux::readVobSub(dir.file("x.idx"), track, error)) << error;
    ASSERT_EQ(track.packets.size(), 1u);
    EXPECT_EQ(track.packets[0].durationMs, 5000);
}

TEST(TextVobSub, RefusesBrokenPairsClearly) {
    const std::string good =
        std::string(kIdxHeader) + "id: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n";
    const struct {
        const char* label;
        std::string idx;
        bool withSub;
        const char* expected; // part of the message
    } cases[] = {
        {"no .sub beside it", good, false, "cannot open"},
        {"no stream", kIdxHeader, true, "no \"id:\" line"},
        {"position past the end",
         std::string(kIdxHeader) + "id: en, index: 0\ntimestamp: 00:00:01:000, filepos: 0000fffff\n", true,
         "past the end of the file"},
        {"broken timestamp", std::string(kIdxHeader) + "id: en, index: 0\ntimestamp: 00:00:01, filepos: 0\n",
         true, "line 9 of the .idx: malformed timestamp line"},
        {"wrong sub-stream",
         std::string(kIdxHeader) + "id: en, index: 3\ntimestamp: 00:00:01:000, filepos: 000000000\n", true,
         "subpicture cut short or missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        writeVobSub(dir.file("v"), {{1000, 2, 50}});
        writeFile(dir.file("v.idx"), c.idx);
        if (!c.withSub)
            fs::remove(fs::u8path(dir.file("v.sub")));
        mp4mux::VobSubTrack track;
        std::string error;
        EXPECT_FALSE(mp4mux::readVobSub(dir.file("v.idx"), track, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace

// The whole way through the muxer: a VobSub track in the MP4 with every subpicture at
// its time. A sample lasts until the next one (each subpicture's own stop command still
// ends its display); the last keeps its own 1194 ms, so the samples add up to 6.194 s.
TEST(TextVobSub, MuxesIntoAnMp4WithTimesAndTheLastDuration) {
    TempDir dir;
    writeVobSub(dir.file("sub"), kEntries);
    const std::string out = dir.file("out.mp4");
    const RunResult mux = run({mp4box(), "-add", media("video.h264") + "#1:fps=23.976:ID=1", "-add",
                               dir.file("sub.idx") + "#1:name=Vob:lang=ger:ID=3", "-new", out});
    ASSERT_EQ(mux.status, 0) << mux.output;
    EXPECT_NE(mux.output.find("Importing VobSub"), std::string::npos);

    const RunResult probe =
        run({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
             "stream=codec_name,duration:stream_tags=language:packet=pts_time", "-of", "csv=p=0", out});
    ASSERT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("dvd_subtitle,6.194000,ger"), std::string::npos) << probe.output;
    for (const char* line : {"1.000000\n", "3.000000\n", "5.000000\n", "6.000000\n"})
        EXPECT_NE(probe.output.find(line), std::string::npos) << line << "\n" << probe.output;
}

// Real files made by others (tests/media/real, see its SOURCE) through the built muxer in
// the program's own command form, read back with libavformat as a player reads them:
// the packets are the source's, shown at the source's times, every frame once; text
// tracks show the source's cues at each moment. A file the muxer cannot take is refused
// with one line naming it and why, and the output folder stays as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include "muxer/support/mux_test_support.h"
#include "support/test_env.h"

using namespace muxtest;

namespace {

// One "-add" of a row: the source track by the ID the program writes (MP4 track ID,
// Matroska track number, TS PID) and by its stream index for reading it back.
struct RealTrack {
    int id;
    int sourceIndex;
    const char* kind; // "video", "audio" or "text", which decides the option form
    // Packets compared byte for byte. Off where the MP4 form of the codec differs from
    // the container's (Annex B video and ADTS AAC of a transport stream).
    bool sameBytes = true;
};

struct RealRow {
    const char* file; // under tests/media/real
    std::vector<RealTrack> tracks;
    const char* refusal = nullptr; // part of the one Error: line, when the file is refused
};

QString realFile(const QString& name) {
    return corvane::testing::sourceDir() + QStringLiteral("/tests/media/real/") + name;
}

// The program's forms (src/core/mux/mux_command.cpp).
QString addArgument(const QString& path, const RealTrack& t, int outId) {
    const QString head = path + '#' + QString::number(t.id) + QStringLiteral(":name=Real ") + t.kind;
    if (QString(t.kind) == QStringLiteral("video"))
        return head + QStringLiteral(":lang=und:fps=25:ID=") + QString::number(outId);
    if (QString(t.kind) == QStringLiteral("audio"))
        return head + QStringLiteral(":delay=0:lang=eng:ID=") + QString::number(outId);
    return head + QStringLiteral(":lang=eng:ID=") + QString::number(outId);
}

struct Packet {
    double pts = 0;      // seconds, as shown (edit lists applied)
    double duration = 0; // seconds
    std::string data;
};

struct Stream {
    double tick = 0; // the time base, in seconds
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::vector<Packet> packets; // in decode order
};

// Every stream of a file, packets as libavformat gives them; times taken from the
// file's start (a transport stream's clock starts anywhere).
std::vector<Stream> readStreams(const QString& path, bool fromStart) {
    std::vector<Stream> streams;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* ctx = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&ctx, name.constData(), nullptr, nullptr) < 0)
        return streams;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return streams;
    }
    const double start =
        fromStart && ctx->start_time != AV_NOPTS_VALUE ? double(ctx->start_time) / AV_TIME_BASE : 0.0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        Stream s;
        s.tick = av_q2d(ctx->streams[i]->time_base);
        s.type = ctx->streams[i]->codecpar->codec_type;
        streams.push_back(s);
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        Stream& s = streams[size_t(pkt->stream_index)];
        // An HLS segment's audio starts with an ID3 tag (its timestamp), which FFmpeg
        // hands over as a packet of the stream; it holds no audio.
        if (s.type == AVMEDIA_TYPE_AUDIO && pkt->size >= 3 && std::memcmp(pkt->data, "ID3", 3) == 0) {
            av_packet_unref(pkt);
            continue;
        }
        Packet p;
        const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        p.pts = double(t) * s.tick - start;
        p.duration = double(std::max<int64_t>(pkt->duration, 0)) * s.tick;
        p.data.assign(reinterpret_cast<const char*>(pkt->data), size_t(pkt->size));
        s.packets.push_back(std::move(p));
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return streams;
}

std::vector<double> sortedTimes(const Stream& s) {
    std::vector<double> times;
    for (const Packet& p : s.packets)
        times.push_back(p.pts);
    std::sort(times.begin(), times.end());
    return times;
}

double endOf(const Stream& s) {
    double end = 0;
    for (const Packet& p : s.packets)
        end = std::max(end, p.pts + p.duration);
    return end;
}

// A cue's text as a player shows it: markup and override blocks out, one entry per line.
std::vector<std::string> shownLines(std::string text, bool ass) {
    if (ass) {
        // ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text.
        size_t at = 0;
        for (int field = 0; field < 8 && at != std::string::npos; ++field) {
            at = text.find(',', at);
            if (at != std::string::npos)
                ++at;
        }
        text = at == std::string::npos ? std::string() : text.substr(at);
    }
    std::string plain;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' || c == '{') {
            ++depth;
        } else if ((c == '>' || c == '}') && depth > 0) {
            --depth;
        } else if (depth == 0 && c == '\\' && i + 1 < text.size() &&
                   (text[i + 1] == 'N' || text[i + 1] == 'n')) {
            plain += '\n';
            ++i;
        } else if (depth == 0 && c != '\r' && c != '\0') {
            plain += c;
        }
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= plain.size()) {
        const size_t end = std::min(plain.find('\n', start), plain.size());
        if (end > start)
            lines.push_back(plain.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The text of a tx3g sample: a 16-bit length, then the text.
std::string tx3gText(const std::string& sample) {
    if (sample.size() < 2)
        return {};
    const size_t length = AV_RB16(reinterpret_cast<const uint8_t*>(sample.data()));
    return sample.substr(2, std::min(length, sample.size() - 2));
}

// Lines shown at a moment, sorted.
std::multiset<std::string> shownAt(const Stream& s, double t, bool source, bool ass) {
    std::multiset<std::string> lines;
    for (const Packet& p : s.packets) {
        if (t < p.pts || t >= p.pts + p.duration)
            continue;
        for (const std::string& line : shownLines(source ? p.data : tx3gText(p.data), source && ass))
            lines.insert(line);
    }
    return lines;
}

const RealRow kRows[] = {
    // Matroska with text subtitle tracks beside H.264 and AC-3.
    {"mkv/sample_with_srt.mkv", {{1, 0, "video"}, {2, 1, "audio"}, {3, 2, "text"}}},
    {"mkv/sample_with_ass_subtitles.mkv", {{1, 0, "video"}, {2, 1, "audio"}, {3, 2, "text"}}},
    {"mkv/sample_with_ssa_subtitles.mkv", {{1, 0, "video"}, {3, 2, "text"}}},
    {"mkv/sample_with_vtt_subtitles.mkv", {{1, 0, "video"}, {3, 2, "text"}}},
    {"mkv/sample_with_overlapping_srt.mkv", {{1, 0, "video"}, {2, 1, "audio"}, {3, 2, "text"}}},
    {"mkv/sample_with_pgs_subtitles.mkv", {{1, 0, "video"}, {3, 2, "text"}}, "PGS subtitles"},
    {"mkv/sample_with_vobsub.mkv", {{3, 2, "text"}}, "VobSub subtitles"},
    // MOV: an iPhone's HEVC with frames shown before they are decoded; audio as track 1
    // with a leading empty edit.
    {"mov/dolbyVision-hdr.MOV", {{1, 0, "video"}, {2, 1, "audio"}}},
    {"mov/bt601.mov", {{2, 1, "video"}, {1, 0, "audio"}}},
    // Transport streams by PID.
    {"ts/sample_h264_mpeg_audio.ts", {{256, 0, "video", false}, {257, 1, "audio"}}},
    {"ts/sample_ac3.ts", {{1900, 0, "audio"}}},
    {"ts/sample_with_sdt.ts", {{336, 0, "video"}, {337, 1, "audio"}}, "no picture size"},
    // FLAC 16, 24 (in Matroska) and 32 bits.
    {"flac/bear.flac", {{1, 0, "audio"}}},
    {"mka/bear-flac-24bit.mka", {{1, 0, "audio"}}},
    {"flac/bear_32bit.flac", {{1, 0, "audio"}}, "32-bit FLAC"},
    // E-AC-3 with Atmos (JOC), Matroska audio: Opus, DTS Express, ALAC.
    {"eac3/sample_eac3joc.ec3", {{1, 0, "audio"}}},
    {"mka/bear-opus.mka", {{1, 0, "audio"}}},
    {"mka/sample_with_dts_express.mka", {{1, 0, "audio"}}},
    {"mka/bear-alac.mka", {{1, 0, "audio"}}},
    // WebM: VP9, and an encrypted track.
    {"webm/bear-vp9.webm", {{1, 0, "video"}}},
    {"mkv/subsample_encrypted_altref.webm", {{1, 0, "video"}}, "encrypted"},
};

void checkRefused(const RealRow& row, const QString& source, const WorkDir& work) {
    const QStringList before = corvane::testing::folderEntries(QDir::currentPath());
    QStringList args;
    int outId = 1;
    for (const RealTrack& t : row.tracks)
        args << QStringLiteral("-add") << addArgument(source, t, outId++);
    const RunResult r = runMuxer(args << QStringLiteral("-new") << work.path(QStringLiteral("out.mp4")));
    EXPECT_NE(r.exitCode, 0) << r.output.toStdString();
    const QStringList errors = r.errorLines();
    ASSERT_EQ(errors.size(), 1) << r.output.toStdString();
    EXPECT_TRUE(errors[0].contains(source)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(row.refusal))) << errors[0].toStdString();
    // Nothing of FFmpeg's own log reaches the user.
    EXPECT_FALSE(r.output.contains(QRegularExpression(QStringLiteral("\\[\\w+ @ 0x"))))
        << r.output.toStdString();
    EXPECT_EQ(corvane::testing::folderEntries(QDir::currentPath()), before);
}

void checkTrack(const RealRow& row, const RealTrack& t, const Stream& in, const Stream& out) {
    SCOPED_TRACE(std::string("track ") + std::to_string(t.id));
    ASSERT_EQ(out.packets.size() > 0, true);
    const double tolerance = in.tick + out.tick + 1e-6;
    if (QString(t.kind) == QStringLiteral("text")) {
        const bool ass = QString(row.file).contains(QStringLiteral("ass")) ||
                         QString(row.file).contains(QStringLiteral("ssa"));
        // At the middle of every stretch between two cue edges, the same lines show.
        std::set<double> edges;
        for (const Packet& p : in.packets) {
            edges.insert(p.pts);
            edges.insert(p.pts + p.duration);
        }
        ASSERT_GE(edges.size(), 2u);
        for (auto it = edges.begin(); std::next(it) != edges.end(); ++it) {
            const double mid = (*it + *std::next(it)) / 2;
            EXPECT_EQ(shownAt(out, mid, false, ass), shownAt(in, mid, true, ass)) << "at " << mid << " s";
        }
        return;
    }
    ASSERT_EQ(out.packets.size(), in.packets.size());
    if (t.sameBytes) {
        for (size_t i = 0; i < in.packets.size(); ++i)
            EXPECT_TRUE(out.packets[i].data == in.packets[i].data) << "packet " << i << " differs";
    }
    // Shown at the source's times, each once.
    const std::vector<double> inTimes = sortedTimes(in);
    const std::vector<double> outTimes = sortedTimes(out);
    double frame = 0;
    for (const Packet& p : in.packets)
        frame = std::max(frame, p.duration);
    if (frame <= 0 && inTimes.size() > 1)
        frame = inTimes[1] - inTimes[0];
    if (t.kind == std::string("video")) {
        for (size_t i = 0; i < inTimes.size(); ++i)
            EXPECT_NEAR(outTimes[i], inTimes[i], tolerance) << "frame " << i;
        EXPECT_EQ(std::set<double>(outTimes.begin(), outTimes.end()).size(), outTimes.size())
            << "two frames shown at one time";
    } else {
        // Audio where the container's clock is coarser than its samples (Matroska's
        // milliseconds, a transport stream's times given to one frame of several in a
        // packet) is timed by its codec's frame length: it starts where the source
        // starts, and each frame follows the one before.
        EXPECT_NEAR(outTimes.front(), inTimes.front(), tolerance);
        for (size_t i = 1; i < out.packets.size(); ++i)
            EXPECT_NEAR(out.packets[i].pts, out.packets[i - 1].pts + out.packets[i - 1].duration, tolerance)
                << "frame " << i;
    }
    // Lasts as long, within a frame.
    EXPECT_NEAR(endOf(out), endOf(in), frame + tolerance);
}

} // namespace

TEST(MuxRealFiles, EachIsMuxedExactlyOrRefusedWithItsReason) {
    for (const RealRow& row : kRows) {
        SCOPED_TRACE(row.file);
        const QString source = realFile(QString::fromUtf8(row.file));
        ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
        WorkDir work;
        if (row.refusal) {
            checkRefused(row, source, work);
            continue;
        }
        QStringList args;
        int outId = 1;
        for (const RealTrack& t : row.tracks)
            args << QStringLiteral("-add") << addArgument(source, t, outId++);
        const RunResult r = runMuxer(args << QStringLiteral("-new") << work.path(QStringLiteral("out.mp4")));
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.errorLines().isEmpty()) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QRegularExpression(QStringLiteral("\\[\\w+ @ 0x"))))
            << r.output.toStdString();
        const std::vector<Stream> in = readStreams(source, source.endsWith(QStringLiteral(".ts")));
        const std::vector<Stream> out = readStreams(work.path(QStringLiteral("out.mp4")), false);
        ASSERT_EQ(out.size(), row.tracks.size());
        for (size_t i = 0; i < row.tracks.size(); ++i) {
            const RealTrack& t = row.tracks[i];
            ASSERT_LT(size_t(t.sourceIndex), in.size());
            checkTrack(row, t, in[size_t(t.sourceIndex)], out[i]);
        }
    }
}

// A real FLAC whose second metadata block claims more bytes than the file holds: the
// run ends with the reason, not FFmpeg's bare error code, and leaves nothing.
TEST(MuxRealFiles, AFlacWithABadMetadataBlockLengthIsRefused) {
    WorkDir work;
    QByteArray flac = readAll(realFile(QStringLiteral("flac/bear.flac")));
    // "fLaC", STREAMINFO (4-byte head, 34 bytes), then the next block's head.
    ASSERT_GT(flac.size(), 46);
    ASSERT_EQ(flac.left(4), QByteArray("fLaC"));
    flac[43] = char(0xFF);
    flac[44] = char(0xFF);
    flac[45] = char(0xF0);
    ASSERT_TRUE(writeAll(work.path(QStringLiteral("bad.flac")), flac));
    const QStringList before = corvane::testing::folderEntries(QDir::currentPath());
    const RunResult r = runMuxer({"-add", work.path(QStringLiteral("bad.flac")) + "#1:delay=0:lang=eng",
                                  "-new", work.path(QStringLiteral("out.mp4"))});
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    ASSERT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
    EXPECT_TRUE(r.errorLines()[0].contains(QStringLiteral("bad.flac")));
    EXPECT_TRUE(r.errorLines()[0].contains(QStringLiteral("damaged or cut short")))
        << r.errorLines()[0].toStdString();
    EXPECT_EQ(corvane::testing::folderEntries(QDir::currentPath()), before);
}

// Inputs as people have them: Ogg audio selected by the ID MediaInfo shows, AVI with
// B-frames (plain and packed), an MP4 named .m4v, raw H.264 under another name, an MP3
// with an encoder delay. Every output is read back: the index before the media data,
// presentation order and times of the samples, durations, edit lists.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

struct Packet {
    double pts = 0;
    double dts = 0;
    int size = 0;
};

QList<QByteArray> probeLines(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + args);
    p.waitForFinished(120000);
    QList<QByteArray> lines;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

std::vector<Packet> packets(const QString& file, const QString& stream) {
    std::vector<Packet> out;
    for (const QByteArray& line : probeLines({"-select_streams", stream, "-show_entries",
                                              "packet=pts_time,dts_time,size", "-of", "csv=p=0", file})) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() >= 3)
            out.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toInt()});
    }
    return out;
}

// Presentation times of the decoded frames, in the order the decoder gives them.
std::vector<double> framePts(const QString& file) {
    std::vector<double> out;
    for (const QByteArray& line :
         probeLines({"-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of", "csv=p=0", file}))
        out.push_back(line.split(',').first().toDouble());
    return out;
}

int decodedFrames(const QString& file) {
    const auto lines = probeLines({"-select_streams", "v:0", "-count_frames", "-show_entries",
                                   "stream=nb_read_frames", "-of", "csv=p=0", file});
    return lines.isEmpty() ? -1 : lines.first().toInt();
}

double streamDuration(const QString& file, const QString& stream) {
    const auto lines =
        probeLines({"-select_streams", stream, "-show_entries", "stream=duration", "-of", "csv=p=0", file});
    return lines.isEmpty() ? -1 : lines.first().toDouble();
}

// Top-level boxes of an MP4 file, in order.
QStringList topLevelBoxes(const QString& file) {
    QFile f(file);
    QStringList boxes;
    if (!f.open(QIODevice::ReadOnly))
        return boxes;
    const QByteArray d = f.readAll();
    qint64 pos = 0;
    while (pos + 8 <= d.size()) {
        auto be32 = [&](qint64 at) {
            return quint64(quint8(d[at])) << 24 | quint64(quint8(d[at + 1])) << 16 |
                   quint64(quint8(d[at + 2])) << 8 | quint64(quint8(d[at + 3]));
        };
        quint64 size = be32(pos);
        if (size == 1)
            size = be32(pos + 8) << 32 | be32(pos + 12);
        boxes << QString::fromLatin1(d.mid(pos + 4, 4));
        if (size < 8)
            break;
        pos += qint64(size);
    }
    return boxes;
}

// The media time of the first edit of a single-track file, -1 without an edit list.
qint64 firstEditMediaTime(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    const int at = d.indexOf("elst");
    if (at < 0 || at + 20 > d.size())
        return -1;
    const int entry = at + 4 + 4 + 4; // version/flags, entry count
    auto be32 = [&](int p) {
        return qint32(quint32(quint8(d[p])) << 24 | quint32(quint8(d[p + 1])) << 16 |
                      quint32(quint8(d[p + 2])) << 8 | quint32(quint8(d[p + 3])));
    };
    return be32(entry + 4); // after the segment duration (version 0)
}

QString mediaInfoId(const QString& file, const QString& type) {
    const auto report = inspect(file);
    return report ? value(*report, type, "ID") : QString();
}

} // namespace

TEST(MuxInputKinds, MuxedAndReadBack) {
    struct Case {
        const char* label;
        QString input;
        QString selector; // "#N"; empty: MediaInfo's ID of the input's first track of idType
        QString idType;
        QString options;
        QString stream; // the output stream checked, "v:0" or "a:0"
        bool bFrames;   // samples must be reordered (composition offsets)
        std::function<void(const QString& in, const QString& out)> extra;
        double heldBack = 0; // seconds of empty chunks the input counts and nobody sees
    };
    const std::vector<Case> cases = {
        {"Ogg Opus by its serial number", media("ogg_opus.opus"), {}, "Audio", ":ID=2", "a:0", false, {}},
        {"Ogg Vorbis by its serial number", media("ogg_vorbis.ogg"), {}, "Audio", ":ID=2", "a:0", false, {}},
        {"Ogg Opus by the single-track rule", media("ogg_opus.opus"), "#1", {}, "", "a:0", false, {}},
        {"H.264 with B-frames in AVI", media("h264_bframes.avi"), "#1", {}, ":fps=23.976", "v:0", true, {}},
        {"MPEG-4 Part 2 with B-frames in AVI", media("mpeg4_bframes.avi"), "#1", {}, "", "v:0", true, {}},
        {"Xvid packed B-frames in AVI",
         media("mpeg4_packed.avi"),
         "#1",
         {},
         "",
         "v:0",
         true,
         [](const QString& in, const QString& out) {
             // Each placeholder gives way to the B picture packed before it: as many
             // samples as the decoder finds pictures, none of them a placeholder.
             int placeholders = 0;
             for (const Packet& p : packets(in, "v:0"))
                 placeholders += p.size <= 7 ? 1 : 0;
             EXPECT_GT(placeholders, 0) << "the input is not packed";
             const auto written = packets(out, "v:0");
             EXPECT_EQ(int(written.size()), decodedFrames(in));
             for (const Packet& p : written)
                 EXPECT_GT(p.size, 7);
         },
         // Two empty chunks after the first while the encoder held back frames for its B-frames.
         2 * 1001.0 / 24000},
        {"MP4 named .m4v",
         media("container.m4v"),
         "#1",
         {},
         "",
         "v:0",
         true,
         [](const QString&, const QString& out) {
             const auto report = inspect(out);
             ASSERT_TRUE(report);
             EXPECT_EQ(value(*report, "Video", "Format"), "AVC");
             EXPECT_EQ(value(*report, "Video", "FrameCount"), "48");
         }},
        {"raw H.264 named .avc", media("raw_video.avc"), "#1", {}, ":fps=23.976", "v:0", true, {}},
        {"MP3 with a LAME header",
         media("lame.mp3"),
         "#1",
         {},
         "",
         "a:0",
         false,
         [](const QString& in, const QString& out) {
             // 576 samples of encoder delay and 529 of decoder delay, skipped by the edit.
             EXPECT_EQ(firstEditMediaTime(out), 1105);
             EXPECT_NEAR(streamDuration(out, "a:0"), streamDuration(in, "a:0") - 1105.0 / 44100, 0.002);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(QFile::exists(c.input)) << c.input.toStdString();
        WorkDir work;
        QString selector = c.selector;
        if (selector.isEmpty()) {
            const QString id = mediaInfoId(c.input, c.idType);
            ASSERT_GT(id.toLongLong(), 1) << "MediaInfo shows no own ID";
            selector = "#" + id;
        }
        const RunResult r = runMuxer({"-add", c.input + selector + c.options, "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QString out = work.path("out.mp4");

        const QStringList boxes = topLevelBoxes(out);
        ASSERT_TRUE(boxes.contains("moov") && boxes.contains("mdat")) << boxes.join(' ').toStdString();
        EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << boxes.join(' ').toStdString();

        if (c.stream == "v:0") {
            const double inDuration = streamDuration(c.input, c.stream);
            if (inDuration > 0) { // raw streams have none of their own
                EXPECT_NEAR(streamDuration(out, c.stream), inDuration - c.heldBack, 0.002);
            }
            const auto written = packets(out, "v:0");
            bool reordered = false;
            for (const Packet& p : written) {
                EXPECT_LE(p.dts, p.pts + 1e-9);
                reordered = reordered || p.pts > p.dts + 1e-9;
            }
            EXPECT_EQ(reordered, c.bFrames) << "composition offsets";
            const std::vector<double> shown = framePts(out);
            ASSERT_FALSE(shown.empty());
            for (size_t i = 1; i < shown.size(); ++i)
                ASSERT_GT(shown[i], shown[i - 1])
                    << "frame " << i << " is shown before the one decoded earlier";
        }
        if (c.extra)
            c.extra(c.input, out);
    }
}

TEST(MuxInputKinds, IndexGoesToTheEndWhenItsRoomIsShort) {
    WorkDir work;
    const QString in = media("misjudged_length.aac");
    const RunResult r = runMuxer({"-add", in + "#1", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The room kept at the front stays as a free box; the index follows the media data.
    EXPECT_EQ(topLevelBoxes(work.path("out.mp4")), QStringList({"ftyp", "free", "free", "mdat", "moov"}));
    EXPECT_EQ(packets(work.path("out.mp4"), "a:0").size(), packets(in, "a:0").size());
    EXPECT_NEAR(streamDuration(work.path("out.mp4"), "a:0"), 308.0, 0.1);
}

TEST(MuxInputKinds, RefusedWithTheReason) {
    WorkDir work;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "0.5", "-i", "sine", work.path("pcm.wav")}));
    QByteArray dts("\x7f\xfe\x80\x01", 4);
    dts.append(QByteArray(4096, '\0'));
    ASSERT_TRUE(writeAll(work.path("core.dts"), dts));
    ASSERT_TRUE(writeAll(work.path("junk.m4v"), QByteArray(4096, 'x')));
    QByteArray ivf("DKIF\0\0\x20\0AV01", 12);
    ivf.append(QByteArray(4096, '\0'));
    ASSERT_TRUE(writeAll(work.path("x.ivf"), ivf));
    ASSERT_TRUE(writeAll(work.path("x.av1"), QByteArray("\x12\0\x0a\x0b", 4) + QByteArray(4096, '\0')));
    QDir().mkpath(work.path("folder.mp4"));
    const QStringList before =
        QDir(work.path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    struct Case {
        const char* label;
        QStringList args;
        QString says;
    } cases[] = {
        {"a folder as input",
         {"-add", work.path("folder.mp4") + "#1", "-new", "out.mp4"},
         "is a folder, not a media file"},
        {"WAV", {"-add", work.path("pcm.wav"), "-new", "out.mp4"}, "is a WAV file: PCM audio"},
        {"raw DTS", {"-add", work.path("core.dts"), "-new", "out.mp4"}, "is a raw DTS stream"},
        {"AV1 in IVF",
         {"-add", work.path("x.ivf"), "-new", "out.mp4"},
         "is an IVF file: AV1 in IVF form is not an accepted video input; use an MP4/MKV/WebM that holds it"},
        {"raw AV1",
         {"-add", work.path("x.av1"), "-new", "out.mp4"},
         "is a raw AV1 stream: AV1 in raw OBU form is not an accepted video input; use an MP4/MKV/WebM that "
         "holds it"},
        {"garbage named .m4v",
         {"-add", work.path("junk.m4v"), "-new", "out.mp4"},
         "as a raw MPEG-4 Visual stream"},
        {"output folder missing",
         {"-add", media("audio.m4a"), "-new", work.path("missing/out.mp4")},
         "cannot create the output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult r = runMuxer(c.args);
        EXPECT_NE(r.exitCode, 0);
        ASSERT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
        EXPECT_TRUE(r.errorLines().first().contains(c.says)) << r.errorLines().first().toStdString();
        EXPECT_EQ(QDir(work.path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  before);
    }
    // The output folder is checked before any input is read: no import stage shows.
    const RunResult r =
        runMuxer({"-add", media("video.h264") + "#1:fps=25", "-new", work.path("missing/out.mp4")});
    EXPECT_EQ(r.stageStarts(), 0) << r.output.toStdString();
}

// A negative delay cuts whole samples: the nearest whole number of samples to the
// milliseconds asked, half a sample away from zero, at the track's own rate.

#include <gtest/gtest.h>

#include <cmath>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

quint32 be32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint32(quint8(b[at + 3]));
}

// The start in the media of the audio track's last edit (the one that plays), in
// samples; -2 when the file has no edit list.
qint64 editStart(const QString& path) {
    const QByteArray b = readAll(path);
    const qsizetype at = b.indexOf("elst");
    if (at < 0)
        return -2;
    const bool v1 = b[at + 4] == 1;
    const quint32 count = be32(b, at + 8);
    const qsizetype entry = at + 12 + qsizetype(count - 1) * (v1 ? 20 : 12);
    return v1 ? qint64(quint64(be32(b, entry + 8)) << 32 | be32(b, entry + 12)) : qint32(be32(b, entry + 4));
}

} // namespace

TEST(MuxDelay, NegativeDelaysCutWholeSamples) {
    WorkDir work;
    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=%1");
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-t", "2", "-i", sine.arg(22050), "-c:a", "libmp3lame", work.path("a.mp3")}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "2", "-i", sine.arg(44100), "-c:a", "aac", work.path("a.aac")}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "2", "-i", sine.arg(44100), "-c:a", "ac3", work.path("a.ac3")}));
    const struct {
        const char* input;
        int rate;
        int delayMs;
    } cases[] = {
        {"a.mp3", 22050, -250}, // 5512.5 samples: 5513
        {"a.mp3", 22050, -1},   // 22.05: 22
        {"a.aac", 44100, -5},   // 220.5: 221
        {"a.aac", 44100, -1},   // 44.1: 44
        {"a.ac3", 44100, -15},  // 661.5: 662
        {"a.ac3", 44100, -3},   // 132.3: 132
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + std::to_string(c.delayMs));
        // The start without a delay: the encoder's priming, where the input names one.
        ASSERT_EQ(runMuxer({"-add", QString(c.input) + ":delay=0", "-new", "plain.mp4"}).exitCode, 0);
        const RunResult r =
            runMuxer({"-add", QString(c.input) + ":delay=" + QString::number(c.delayMs), "-new", "cut.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const qint64 plain = std::max<qint64>(editStart(work.path("plain.mp4")), 0);
        const qint64 wanted = std::llround(-c.delayMs * double(c.rate) / 1000.0);
        EXPECT_EQ(editStart(work.path("cut.mp4")) - plain, wanted);
    }
}

// An Opus stream starts with samples the decoder drops (its pre-skip, 312 from libopus):
// the edit list must cut them whether the Matroska file states them as its CodecDelay
// (its first packet then starts before 0) or only in the stream's own header (its first
// packet at 0).
TEST(MuxDelay, OpusPreSkipIsCutWithOrWithoutMatroskaCodecDelay) {
    WorkDir work;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "1", "-i", "sine=frequency=440:sample_rate=48000", "-c:a",
                        "libopus", work.path("a.opus")}));
    ASSERT_EQ(run("mkvmerge", {"-q", "-o", work.path("stated.mka"), work.path("a.opus")}).exitCode, 0);
    ASSERT_TRUE(copyFile(work.path("stated.mka"), work.path("unstated.mka")));
    ASSERT_EQ(
        run("mkvpropedit", {"-q", work.path("unstated.mka"), "--edit", "track:a1", "--delete", "codec-delay"})
            .exitCode,
        0);
    for (const char* input : {"stated.mka", "unstated.mka"}) {
        SCOPED_TRACE(input);
        const RunResult r = runMuxer({"-add", QString(input), "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(editStart(work.path("out.mp4")), 312);
    }
}

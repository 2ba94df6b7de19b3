// An input that ends before the samples it promised, or whose damaged data the
// demuxer skips, fails the run: exit status 1, one error naming the input, and no
// output in the folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

bool cutToHalf(const QString& path) {
    QFile f(path);
    return f.resize(f.size() / 2);
}

// Runs the muxer, which waits after its first written sample until the gate exists;
// meanwhile the input is cut to half its size when asked.
RunResult runShrinking(const QStringList& args, const QString& shrink) {
    QTemporaryDir gateDir;
    const QString gate = gateDir.filePath("gate");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MP4MUX_TEST_WRITE_GATE", gate);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(muxer(), args);
    QByteArray seen;
    while (!seen.contains("Waiting for") && p.waitForReadyRead(60000))
        seen += p.readAll();
    if (!shrink.isEmpty())
        cutToHalf(shrink);
    writeAll(gate, "");
    p.waitForFinished(120000);
    RunResult r;
    r.output = QString::fromUtf8(seen + p.readAll());
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    return r;
}

// A byte run in the middle of a Matroska file's blocks that makes one block's size
// run past its cluster: FFmpeg reports it and skips to the next element.
QByteArray damageMatroskaBlock(QByteArray data) {
    // A SimpleBlock ID (A3) counts only when a one- or two-byte size follows it and then
    // track number 1: the same byte elsewhere (inside a frame) is no block to damage.
    QList<qsizetype> blocks;
    for (qsizetype i = data.indexOf('\xa3'); i >= 0 && i + 3 < data.size(); i = data.indexOf('\xa3', i + 1)) {
        const auto size = quint8(data[i + 1]);
        if ((size & 0x80 && quint8(data[i + 2]) == 0x81) ||
            ((size & 0xC0) == 0x40 && quint8(data[i + 3]) == 0x81))
            blocks << i;
    }
    const qsizetype at = blocks.value(blocks.size() / 2, -1);
    if (at > 0 && at + 2 < data.size()) {
        data[at + 1] = '\x01';
        data[at + 2] = '\xff';
    }
    return data;
}

} // namespace

TEST(MuxShortInput, AnInputThatEndsEarlyOrIsDamagedFailsTheRun) {
    WorkDir work;
    struct Case {
        const char* label;
        QString input;        // in the working folder
        QString add;          // the -add argument
        bool shrinkDuringRun; // cut the input to half while the run waits at its gate
        QString error;        // pattern of the one error line
    };
    // MP4 with its index at the front, cut short before the run.
    ASSERT_TRUE(ffmpeg(
        {"-i", media("with_chapters.mp4"), "-c", "copy", "-movflags", "+faststart", work.path("cut.mp4")}));
    ASSERT_TRUE(cutToHalf(work.path("cut.mp4")));
    // Inputs of several megabytes, far more than the readers keep in their buffers.
    const QStringList noise{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25,noise=alls=100:allf=t",
                            "-t", "4"};
    ASSERT_TRUE(ffmpeg(noise + QStringList{"-c:v", "mpeg4", "-q:v", "2", work.path("shrinks.mp4")}));
    ASSERT_TRUE(ffmpeg(noise + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-pix_fmt",
                                           "yuv420p", work.path("shrinks.h264")}));
    // The same H.264 in MP4: its samples are copied from the file, not read.
    ASSERT_TRUE(ffmpeg({"-i", work.path("shrinks.h264"), "-c", "copy", work.path("shrinks_avc.mp4")}));
    ASSERT_TRUE(writeAll(work.path("damaged.mkv"), damageMatroskaBlock(readAll(media("plain.mkv")))));
    const QString endedEarly = R"re(^Error: "%1" ended early at 00:00:0\d\.\d{3} of 00:00:0[2-4]\.\d{3}$)re";
    const Case cases[] = {
        {"an MP4 whose index promises more than the file holds", "cut.mp4", "cut.mp4", false,
         endedEarly.arg("cut\\.mp4")},
        {"an MP4 that shrinks while it is written", "shrinks.mp4", "shrinks.mp4", true,
         endedEarly.arg("shrinks\\.mp4")},
        {"an MP4 whose copied samples shrink while it is written", "shrinks_avc.mp4", "shrinks_avc.mp4", true,
         endedEarly.arg("shrinks_avc\\.mp4")},
        {"a raw H.264 stream that shrinks while it is written", "shrinks.h264", "shrinks.h264#1:fps=25", true,
         endedEarly.arg("shrinks\\.h264")},
        {"a Matroska block the demuxer skips", "damaged.mkv", "damaged.mkv", false,
         R"re(^Error: "damaged\.mkv" has damaged data: 1 packet was skipped, so the output is incomplete$)re"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.shrinkDuringRun && !muxerHasTestHooks())
            continue; // needs the write gate
        const QStringList before = filesIn(work.path("."));
        const RunResult r = runShrinking({"-add", c.add, "-new", "out.mp4"},
                                         c.shrinkDuringRun ? work.path(c.input) : QString());
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        ASSERT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
        EXPECT_TRUE(QRegularExpression(c.error).match(r.errorLines().front()).hasMatch())
            << r.errorLines().front().toStdString();
        if (QString(c.label).contains("damaged")) {
            EXPECT_TRUE(r.output.contains("Warning: \"damaged.mkv\": damaged data ("))
                << r.output.toStdString();
        }
        EXPECT_EQ(filesIn(work.path(".")), before);
    }
}

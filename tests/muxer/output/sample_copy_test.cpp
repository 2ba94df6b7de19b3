// The samples of MP4/MOV inputs are copied from the input file in ranges instead of
// going through the writer. The output must be the one the writer alone makes, byte for
// byte: every sample's bytes, times and flags and the index alike (the interleaving is
// the same). Checked on generated and real files, with the output on the input's
// filesystem and on another one (tmpfs), where the kernel cannot copy and the buffered
// copy takes over.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "muxer/support/mux_test_support.h"
#include "support/test_env.h"

using namespace muxtest;

namespace {

QString realFile(const QString& name) {
    return corvane::testing::sourceDir() + QStringLiteral("/tests/media/real/") + name;
}

// Runs the muxer with the sample copy on or off; the muxer reports what it copied.
RunResult runCopying(bool copy, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MP4MUX_TEST_REPORT_COPIES"), QStringLiteral("1"));
    if (!copy)
        env.insert(QStringLiteral("MP4MUX_TEST_NO_SAMPLE_COPY"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(muxer(), args);
    RunResult r;
    if (!p.waitForStarted(30000))
        return r;
    p.waitForFinished(300000);
    r.output = QString::fromUtf8(p.readAll());
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    return r;
}

// "bytes how" of the muxer's report: the bytes copied from inputs and how they went.
QString copied(const RunResult& r) {
    const auto m = QRegularExpression(QStringLiteral("Copied (\\d+) bytes in \\d+ ranges \\(([a-z ]+)\\)"))
                       .match(r.output);
    return m.hasMatch() ? m.captured(1) + ' ' + m.captured(2) : QString();
}

} // namespace

TEST(SampleCopy, CopiedOutputsEqualTheWrittenOnesOnOneFilesystemAndAcrossTwo) {
    if (!muxerHasTestHooks())
        GTEST_SKIP() << "needs the muxer's test hooks";
    WorkDir work;
    // A folder on another filesystem than the working folder, where there is one.
    QTemporaryDir shm(QStringLiteral("/dev/shm/corvane-copy-XXXXXX"));
    struct Case {
        const char* label;
        QStringList adds;
        bool acrossFilesystems; // also written to tmpfs
    };
    const Case cases[] = {
        {"H.264 and AAC of one MP4, its chapters", {"-add", media("with_chapters.mp4")}, true},
        {"video and two of three AAC tracks added one by one, one delayed",
         {"-add", media("three_audio.mp4") + "#1", "-add", media("three_audio.mp4") + "#2:delay=250", "-add",
          media("three_audio.mp4") + "#4:lang=fre"},
         false},
        {"HEVC in a QuickTime file", {"-add", media("hevc.mov")}, false},
        {"a phone's HEVC and AAC (a real file)",
         {"-add", realFile("mov/dolbyVision-hdr.MOV") + "#video", "-add",
          realFile("mov/dolbyVision-hdr.MOV") + "#audio"},
         false},
        {"copied AAC between a raw stream and subtitles the writer writes",
         {"-add", media("video.h264") + "#1:fps=23.976", "-add", media("audio.m4a"), "-add",
          media("overlap_cues.srt") + ":lang=eng"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult written = runCopying(false, c.adds + QStringList{"-new", work.path("written.mp4")});
        ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
        EXPECT_EQ(copied(written), "0 in the kernel");
        const QByteArray expected = readAll(work.path("written.mp4"));
        ASSERT_FALSE(expected.isEmpty());

        QStringList outputs{work.path("copied.mp4")};
        if (c.acrossFilesystems && shm.isValid())
            outputs << shm.filePath(QStringLiteral("copied.mp4"));
        for (const QString& output : outputs) {
            SCOPED_TRACE(output.toStdString());
            const RunResult r = runCopying(true, c.adds + QStringList{"-new", output});
            ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
            // The kernel copies between files of one filesystem; into tmpfs from another
            // it cannot, and the buffered copy must give the same file.
            const QString how =
                output.startsWith(QStringLiteral("/dev/shm/")) ? " buffered" : " in the kernel";
            EXPECT_TRUE(copied(r).endsWith(how) && copied(r).section(' ', 0, 0).toLongLong() > 0)
                << r.output.toStdString();
            EXPECT_TRUE(readAll(output) == expected) << "the copied output differs from the written one";
            QFile::remove(output);
        }
    }
}

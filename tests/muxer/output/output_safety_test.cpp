// File safety of the muxer: any file name works, an output never replaces one of its
// inputs, a stopped run leaves nothing behind, bad requests fail with one line.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "muxer/support/mux_test_support.h"
#include "support/test_env.h"

using namespace muxtest;

namespace {} // namespace

// Each stem is used for both inputs and for the output. The stems hold the option separators # and
// :, shell metacharacters, a leading dash, non-ASCII text, and prefixes shaped like protocol
// names. Each must be read and written as a plain local file. The video is named by a relative
// path and the audio by an absolute one, so both forms are tried. The title "Title: x" checks that
// a colon inside an option value survives.
TEST(MuxSafety, AnyFileNameIsALocalFile) {
    const QStringList stems = {
        "a#1",           "b:name=x",     "c#2:lang=eng", "100% sure",  "it's",
        "say \"hi\"",    "$HOME",        "`id`",         "a&b;c|d",    "  two  blanks ",
        "-leading dash", "Ünïcødé 日本", "http:x",       "concat:a|b", "file:y",
    };
    for (const QString& stem : stems) {
        SCOPED_TRACE(stem.toStdString());
        WorkDir work;
        ASSERT_TRUE(copyFile(media("video.h264"), work.path(stem + ".h264")));
        ASSERT_TRUE(copyFile(media("audio.aac"), work.path(stem + ".aac")));
        const RunResult r = runMuxer({"-add", stem + ".h264#1:name=Title: x:fps=25:ID=1", "-add",
                                      work.path(stem + ".aac") + "#1:lang=eng:ID=2", "-new", stem + ".mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const auto report = inspect(work.path(stem + ".mp4"));
        ASSERT_TRUE(report);
        EXPECT_EQ(trackCount(*report, "Video"), 1);
        EXPECT_EQ(trackCount(*report, "Audio"), 1);
        EXPECT_EQ(value(*report, "Video", "Title"), "Title: x");
        // Exactly three entries — two inputs and the output — so no temporary file may remain
        // after a clean run.
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")).size(), 3)
            << corvane::testing::folderEntries(work.path(".")).join('|').toStdString();
    }
}

// Each case names the one input in.m4a by a different path: the same text, an absolute path, a
// path through dot segments, a symbolic link, and a hard link. The muxer must refuse with one
// error line, before any stage starts, and leave the input's bytes untouched.
TEST(MuxSafety, OutputThatIsAnInputIsRefused) {
    struct Case {
        const char* label;
        // Called after the case's folder is made, so the links are created inside that fresh
        // folder. The lambdas capture nothing, which lets them convert to this function pointer.
        QString (*output)(const WorkDir&);
    } cases[] = {
        {"same path", [](const WorkDir&) { return QStringLiteral("in.m4a"); }},
        {"absolute for relative", [](const WorkDir& w) { return w.path("in.m4a"); }},
        {"through dot segments", [](const WorkDir&) { return QStringLiteral("./sub/../in.m4a"); }},
        {"symbolic link",
         [](const WorkDir& w) {
             QFile::link(w.path("in.m4a"), w.path("link.mp4"));
             return QStringLiteral("link.mp4");
         }},
        {"hard link",
         [](const WorkDir& w) {
             ::link(QFile::encodeName(w.path("in.m4a")).constData(),
                    QFile::encodeName(w.path("hard.mp4")).constData());
             return QStringLiteral("hard.mp4");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WorkDir work;
        // ./sub/../in.m4a only resolves if sub exists; without it the path would fail for a
        // different reason than naming the input.
        QDir(work.path(".")).mkdir("sub");
        ASSERT_TRUE(copyFile(media("audio.m4a"), work.path("in.m4a")));
        const QByteArray before = readAll(work.path("in.m4a"));
        const QString output = c.output(work);
        const RunResult r = runMuxer({"-add", "in.m4a#1:ID=2", "-new", output});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
        EXPECT_EQ(readAll(work.path("in.m4a")), before);
        // Zero stage starts shows the refusal happened before any import began.
        EXPECT_EQ(r.stageStarts(), 0); // refused before any work
    }
}

// A 64 MiB raw stream keeps the run writing long enough to be caught part way. The test runs
// twice: once over an existing out.mp4 that must keep its old bytes, and once with no output,
// where none may appear.
TEST(MuxSafety, StoppedRunLeavesNothingAndKeepsTheOldOutput) {
    WorkDir work;
    // A long raw stream: the short clip many times over (each copy starts with an IDR).
    // The run is paused the moment it is seen writing, then stopped and continued, so
    // the stream only has to outlast the pause.
    {
        const QByteArray clip = readAll(media("video.h264"));
        ASSERT_FALSE(clip.isEmpty());
        QFile big(work.path("big.h264"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // The clip is appended whole until the file reaches at least 64 × 1024 × 1024 bytes, so it
        // ends on a clip boundary.
        while (big.size() < 64LL * 1024 * 1024)
            ASSERT_EQ(big.write(clip), clip.size());
    }
    for (const bool outputExists : {true, false}) {
        SCOPED_TRACE(outputExists ? "existing output" : "no output yet");
        QFile::remove(work.path("out.mp4"));
        if (outputExists) {
            ASSERT_TRUE(writeAll(work.path("out.mp4"), "old contents"));
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(muxer(), {"-add", "big.h264#1:fps=25:ID=1", "-new", "out.mp4"});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray seen;
        // The progress text "ISO File Writing: |=" shows writing has started. The loop also ends
        // if the process exits first.
        while (!seen.contains("ISO File Writing: |=") && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            seen += p.readAll();
        }
        ::kill(pid_t(p.processId()), SIGSTOP);
        // SIGSTOP freezes the muxer so it cannot finish between this check and the SIGTERM. The
        // SIGTERM sent while it is stopped takes effect on SIGCONT, in the middle of writing.
        ASSERT_EQ(p.state(), QProcess::Running) << "finished before it could be stopped";
        ::kill(pid_t(p.processId()), SIGTERM);
        ::kill(pid_t(p.processId()), SIGCONT);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit); // ended by the signal
        if (outputExists)
            EXPECT_EQ(readAll(work.path("out.mp4")), QByteArray("old contents"));
        else
            EXPECT_FALSE(QFileInfo::exists(work.path("out.mp4")));
        const QStringList left = corvane::testing::folderEntries(work.path("."));
        // Only the input, plus the old output when there was one, may remain; any leftover
        // temporary file would show up here.
        EXPECT_EQ(left, outputExists ? QStringList({"big.h264", "out.mp4"}) : QStringList({"big.h264"}));
    }
}

// Every malformed request must end with a nonzero exit, not a crash, exactly one error line, and
// the folder holding only the three prepared files. junk.mp4 is 4096 'x' bytes, so it is a file
// that exists but holds no media.
TEST(MuxSafety, BadRequestsFailWithOneLineAndWriteNothing) {
    struct Case {
        const char* label;
        QStringList args;
    } cases[] = {
        {"missing input", {"-add", "nothere.h264#1:fps=25", "-new", "out.mp4"}},
        {"no track with that ID", {"-add", "in.m4a#9:ID=2", "-new", "out.mp4"}},
        {"bad language", {"-add", "in.m4a#1:lang=english", "-new", "out.mp4"}},
        {"bad delay", {"-add", "in.m4a#1:delay=soon", "-new", "out.mp4"}},
        {"unknown option", {"-add", "in.m4a#1:foo=bar", "-new", "out.mp4"}},
        {"bad frame rate", {"-add", "in.h264#1:fps=fast", "-new", "out.mp4"}},
        {"two tracks, one ID", {"-add", "in.h264#1:ID=1", "-add", "in.m4a#1:ID=1", "-new", "out.mp4"}},
        {"Dolby Vision on AVC", {"-add", "in.h264#1:dv-profile=5", "-new", "out.mp4"}},
        {"output folder missing", {"-add", "in.m4a#1", "-new", "no/such/dir/out.mp4"}},
        {"output is a folder", {"-add", "in.m4a#1", "-new", "."}},
        {"no output", {"-add", "in.m4a#1"}},
        {"unknown switch", {"-frobnicate", "-add", "in.m4a#1", "-new", "out.mp4"}},
        {"not a media file", {"-add", "junk.mp4#1", "-new", "out.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WorkDir work;
        ASSERT_TRUE(copyFile(media("audio.m4a"), work.path("in.m4a")));
        ASSERT_TRUE(copyFile(media("video.h264"), work.path("in.h264")));
        ASSERT_TRUE(writeAll(work.path("junk.mp4"), QByteArray(4096, 'x')));
        const RunResult r = runMuxer(c.args);
        EXPECT_NE(r.exitCode, 0);
        // crashed must be false: the refusal is a normal exit, not a signal.
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")),
                  QStringList({"in.h264", "in.m4a", "junk.mp4"}));
    }
}

TEST(MuxSafety, WriteFailureKeepsTheOldOutputAndCleansUp) {
    // A file size limit makes the writes fail part way, as a full disk does.
    WorkDir work;
    ASSERT_TRUE(writeAll(work.path("out.mp4"), "old contents"));
    // bash -c makes the word after the script $0 and the rest $@, so exec replaces the shell with
    // the muxer and its arguments. The muxer then runs under the file size limit, and its exit
    // code is the one reported.
    const RunResult r = run(QStringLiteral("bash"), {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", muxer(),
                                                     "-add", media("video.h264") + "#1:fps=25:ID=1", "-add",
                                                     media("audio.aac") + "#1:ID=2", "-new", "out.mp4"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.crashed);
    ASSERT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
    // The single error line must mention the output, so the failure is pinned to writing rather
    // than reading.
    EXPECT_TRUE(r.errorLines().first().contains("output")) << r.errorLines().first().toStdString();
    EXPECT_EQ(readAll(work.path("out.mp4")), QByteArray("old contents"));
    // Inputs come from the shared media folder, so the only entry allowed here is the untouched
    // old output.
    EXPECT_EQ(corvane::testing::folderEntries(work.path(".")), QStringList({"out.mp4"}));
}

// Both -version and -h must succeed and name the program. Only -version is required to mention
// libavformat.
TEST(MuxSafety, SaysWhatItIs) {
    for (const QString& flag : {QStringLiteral("-version"), QStringLiteral("-h")}) {
        const RunResult r = runMuxer({flag});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.output.contains("Corvane MP4 muxer")) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains("libavformat") || flag == "-h");
    }
}

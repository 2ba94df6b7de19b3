// Whatever kills the muxer while it writes, even a signal it cannot catch, nothing is
// left in the output's folder: the output has no name until it is complete, and where
// the filesystem cannot make such a file the job runner removes the named one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "job/job_outcome.h"
#include "muxer/support/mux_test_support.h"
#include "platform/job_registry.h"
#include "platform/job_runner.h"
#include "support/test_env.h"

using namespace muxtest;

namespace {

const int kSignals[] = {SIGKILL, SIGSEGV, SIGABRT, SIGBUS, SIGXCPU};

// The muxer stops after its first sample until the gate file exists.
QProcessEnvironment gatedEnvironment(const QString& gate, bool named) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MP4MUX_TEST_WRITE_GATE", gate);
    if (named)
        env.insert("MP4MUX_TEST_NAMED_OUTPUT", "1");
    return env;
}

} // namespace

TEST(MuxCrash, NoNameIsVisibleWhileWritingAndNothingIsLeftByAnySignal) {
    if (!muxerHasTestHooks())
        GTEST_SKIP() << "the muxer was built without its test hooks (CORVANE_MUXER_TEST_HOOKS)";
    WorkDir work;
    ASSERT_TRUE(copyFile(media("with_chapters.mp4"), work.path("in.mp4")));
    const QStringList before = corvane::testing::folderEntries(work.path("."));
    QTemporaryDir gateDir; // outside the folder compared
    for (int sig : kSignals) {
        SCOPED_TRACE(strsignal(sig));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(gatedEnvironment(gateDir.filePath("gate"), false));
        p.start(muxer(), {"-add", "in.mp4", "-new", "out.mp4"});
        QByteArray seen;
        while (!seen.contains("Waiting for") && p.state() != QProcess::NotRunning &&
               p.waitForReadyRead(30000))
            seen += p.readAll();
        ASSERT_TRUE(seen.contains("Waiting for")) << seen.constData();
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")), before)
            << "a name is visible while the output is written";
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")), before);
    }
}

// Where only a named temporary file can be made, the muxer names it first and the
// job runner removes it after any ending but a clean one. The gate makes the kill
// land while the named file is being written.
TEST(MuxCrash, TheJobRunnerRemovesTheNamedTemporaryOutputOfAKilledMuxer) {
    if (!muxerHasTestHooks())
        GTEST_SKIP() << "the muxer was built without its test hooks (CORVANE_MUXER_TEST_HOOKS)";
    WorkDir work;
    ASSERT_TRUE(copyFile(media("with_chapters.mp4"), work.path("in.mp4")));
    const QStringList before = corvane::testing::folderEntries(work.path("."));
    QTemporaryDir gateDir;
    qputenv("MP4MUX_TEST_WRITE_GATE", gateDir.filePath("gate").toUtf8());
    qputenv("MP4MUX_TEST_NAMED_OUTPUT", "1");
    for (int sig : kSignals) {
        SCOPED_TRACE(strsignal(sig));
        corvane::JobRegistry registry;
        corvane::JobRunner runner(muxer(), {"-add", "in.mp4", "-new", "out.mp4"}, 2, registry);
        QStringList lines;
        QObject::connect(&runner, &corvane::JobRunner::linesRead, [&](const QStringList& l) {
            lines += l;
            if (l.join('\n').contains("Waiting for"))
                ::kill(pid_t(runner.processId()), sig);
        });
        std::optional<corvane::JobOutcome> outcome;
        QEventLoop loop;
        QObject::connect(&runner, &corvane::JobRunner::finished, [&](const corvane::JobOutcome& o) {
            outcome = o;
            loop.quit();
        });
        runner.start();
        if (!outcome)
            loop.exec();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, corvane::JobState::Failed);
        ASSERT_TRUE(lines.join('\n').contains("Temporary output: ./.out.mp4.part-") ||
                    lines.join('\n').contains("Temporary output: .out.mp4.part-"))
            << lines.join('\n').toStdString();
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")), before);
    }
    qunsetenv("MP4MUX_TEST_WRITE_GATE");
    qunsetenv("MP4MUX_TEST_NAMED_OUTPUT");
}

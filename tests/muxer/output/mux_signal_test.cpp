// Whatever ends a run midway (a signal, a parent that closed the progress pipe, a
// parent that died), the muxer leaves the folder exactly as it found it.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "muxer/support/mux_test_support.h"
#include "support/test_env.h"

using namespace muxtest;

namespace {

// Gone, or ended and waiting for its new parent to reap it.
bool processGone(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

enum class Ending { Signal, ClosedPipe, ParentKilled };

struct Case {
    const char* label;
    Ending ending;
    int signal;
};

} // namespace

TEST(MuxSignals, EveryWayARunEndsLeavesTheFolderAsItWas) {
    WorkDir work;
    // A long raw stream: the short clip many times over (each copy starts with an IDR).
    // Each run is paused the moment it is seen writing, so the stream only has to be
    // long enough for the pause to land before the end; the ending is then delivered
    // and the run continued, to meet it in the middle of writing.
    {
        const QByteArray clip = readAll(media("video.h264"));
        ASSERT_FALSE(clip.isEmpty());
        QFile big(work.path("big.h264"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        while (big.size() < 64LL * 1024 * 1024)
            ASSERT_EQ(big.write(clip), clip.size());
    }
    const QStringList before = corvane::testing::folderEntries(work.path("."));
    const QStringList args{"-add", "big.h264#1:fps=25:ID=1", "-new", "out.mp4"};
    QTemporaryDir logDir; // the parent's log lives outside the folder compared

    const Case cases[] = {{"SIGTERM", Ending::Signal, SIGTERM},
                          {"SIGINT", Ending::Signal, SIGINT},
                          {"SIGHUP", Ending::Signal, SIGHUP},
                          {"SIGPIPE, the parent closes the pipe", Ending::ClosedPipe, 0},
                          {"the parent is killed", Ending::ParentKilled, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QProcess p;
        pid_t muxerPid = 0;
        QByteArray seen;
        const auto writing = [&] { return seen.contains("ISO File Writing: |="); };
        if (c.ending == Ending::ParentKilled) {
            // A shell stands in for the program: it starts the muxer and is then killed
            // without any chance to end its child.
            const QString log = logDir.filePath("progress.log");
            QFile::remove(log);
            p.start("/bin/sh",
                    QStringList{"-c", "\"$@\" >'" + log + "' 2>&1 & echo $!; wait", "sh", muxer()} + args);
            ASSERT_TRUE(p.waitForReadyRead(5000));
            muxerPid = pid_t(p.readAll().trimmed().toLongLong());
            ASSERT_GT(muxerPid, 0);
            ASSERT_TRUE(waitFor(
                [&] {
                    seen = readAll(log);
                    return writing() || processGone(muxerPid);
                },
                120000));
            ::kill(muxerPid, SIGSTOP);
            ASSERT_FALSE(processGone(muxerPid)) << "finished before it could be stopped";
            ::kill(pid_t(p.processId()), SIGKILL);
            ASSERT_TRUE(p.waitForFinished(5000));
            ::kill(muxerPid, SIGCONT);
        } else if (c.ending == Ending::ClosedPipe) {
            // A pipe of the test's own: QProcess keeps its end open whatever it is told.
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            const QByteArray program = QFile::encodeName(muxer());
            std::vector<QByteArray> words{program};
            for (const QString& arg : args)
                words.push_back(arg.toUtf8());
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            muxerPid = ::fork();
            ASSERT_GE(muxerPid, 0);
            if (muxerPid == 0) {
                ::dup2(fds[1], 1);
                ::dup2(fds[1], 2);
                ::close(fds[0]);
                ::close(fds[1]);
                ::execv(program.constData(), argv.data());
                ::_exit(127);
            }
            ::close(fds[1]);
            char buffer[4096];
            ssize_t got = 0;
            while (!writing() && (got = ::read(fds[0], buffer, sizeof buffer)) > 0)
                seen.append(buffer, got);
            ::kill(muxerPid, SIGSTOP);
            ASSERT_GT(got, 0) << "finished before it could be stopped";
            ::close(fds[0]);
            ::kill(muxerPid, SIGCONT);
            int status = 0;
            ASSERT_EQ(::waitpid(muxerPid, &status, 0), muxerPid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        } else {
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(muxer(), args);
            ASSERT_TRUE(p.waitForStarted());
            muxerPid = pid_t(p.processId());
            while (!writing() && p.state() == QProcess::Running) {
                p.waitForReadyRead(100);
                seen += p.readAll();
            }
            ::kill(muxerPid, SIGSTOP);
            ASSERT_EQ(p.state(), QProcess::Running) << "finished before it could be stopped";
            ::kill(muxerPid, c.signal);
            ::kill(muxerPid, SIGCONT);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit); // ended by the signal
        }
        EXPECT_TRUE(waitFor([&] { return processGone(muxerPid); }, 10000));
        EXPECT_EQ(corvane::testing::folderEntries(work.path(".")), before);
    }
}

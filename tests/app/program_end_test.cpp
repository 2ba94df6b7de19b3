// The real program, started as a file manager starts it, ends promptly when asked to
// while a file it reads does not answer: nothing waits for that reading.

#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane::testing {
namespace {

#ifndef Q_OS_WIN

QString builtProgram() {
    const QByteArray fromEnvironment = qgetenv("CORVANE_PROGRAM");
    return fromEnvironment.isEmpty() ? QStringLiteral(CORVANE_BUILT_PROGRAM)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

std::atomic<int> leaseBreaks{0};
void countLeaseBreak(int) {
    ++leaseBreaks;
}

// A file whose opening stalls as on a share that stopped answering: this process holds
// a write lease on it, so another's open waits until the lease is given up (or the
// system's lease-break time, 45 s by default, runs out). Each such open is counted.
class StalledFile {
  public:
    explicit StalledFile(const QString& path) {
        struct sigaction count {};
        count.sa_handler = countLeaseBreak;
        sigemptyset(&count.sa_mask);
        sigaction(SIGIO, &count, &before_);
        leaseBreaks = 0;
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0;
    }
    ~StalledFile() {
        if (fd_ >= 0)
            ::close(fd_); // ends the lease: a reader still waiting goes on
        sigaction(SIGIO, &before_, nullptr);
    }
    StalledFile(const StalledFile&) = delete;
    StalledFile& operator=(const StalledFile&) = delete;
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    struct sigaction before_ {};
};

TEST(ProgramEnd, EndsWithinTwoSecondsOfTheQuitWhileAFileItReadsStalls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("share.mkv"));
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("plain.mkv")), video));
    StalledFile stalled(video);
    ASSERT_TRUE(stalled.held()) << "no lease on " << video.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Start-up's boxes are closed one a tick; the first tick without one ends the program.
    environment.insert(QStringLiteral("CORVANE_TEST_QUIT_AFTER_MS"), QStringLiteral("300"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(builtProgram(), {video});
    ASSERT_TRUE(program.waitForStarted()) << builtProgram().toStdString();

    // The program says when it is asked to end.
    QByteArray output;
    QElapsedTimer sinceQuit;
    while (!sinceQuit.isValid() && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(50);
        output += program.readAll();
        if (output.contains("corvane: quitting"))
            sinceQuit.start();
    }
    ASSERT_TRUE(sinceQuit.isValid()) << output.toStdString();
    const bool ended = program.waitForFinished(20000);
    const qint64 endedAfterMs = sinceQuit.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    output += program.readAll();

    EXPECT_GE(leaseBreaks.load(), 1) << "the program never opened the file";
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_LT(endedAfterMs, 2000) << output.toStdString();
}

#endif

} // namespace
} // namespace corvane::testing

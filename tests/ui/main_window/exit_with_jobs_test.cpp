// File > Exit answered "Yes" while jobs of every kind are there: a running mux, a
// finished and a failed one with their windows open, and a debug terminal. Every job
// ends with its whole tree, every window closes without a question, the event loop
// ends, and the users' folder holds what it held.

#include "support/process_probe.h"
#include "support/widgets/drop_simulator.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/shell_fixture.h"

#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace corvane::testing {
namespace {

QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The process and all its descendants, by their parent links.
QList<qint64> processTree(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(entry.toLongLong());
    }
    QList<qint64> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    return tree;
}

bool runsTool(qint64 pid, const QByteArray& name) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
}

class ExitWithJobs : public ShellTest {
  public:
    void click(const char* name) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isEnabled()) << name;
        button->click();
        waitForInputs(window.get());
    }
    void dropVideo(const QString& path) {
        ASSERT_TRUE(dropFiles(window->findChild<QWidget*>(QStringLiteral("input_entry")), {path}));
        waitForInputs(window.get());
        ASSERT_EQ(window->panel()->muxSetup().videoInput.value_or(QString()), path);
    }
    // Starts a progress-window job on the video set and waits until `until` holds for it.
    QPointer<MuxJob> startJob(const std::function<bool(MuxJob&)>& until) {
        const qsizetype before = started.size();
        click("start_button");
        EXPECT_EQ(started.size(), before + 1) << dialogs.messageLog().join('\n').toStdString();
        if (started.size() != before + 1)
            return {};
        QPointer<MuxJob> job = started.last();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !job || until(*job); }, 180000));
        return job;
    }

    QList<QPointer<MuxJob>> started;
};

TEST_F(ExitWithJobs, YesEndsEveryJobAndWindowAndTheEventLoop) {
    includeBoth();
    ConfigValues values;
    values.debug = QStringLiteral("Default");
    values.autoClose = QStringLiteral("off");
    values.resetOnStart = QStringLiteral("off");
    writeText(configText(values));
    // The debug terminal: a stand-in that, like xterm, runs the command in a session of
    // its own and keeps it open (the hold script waits on a pipe nobody writes to).
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("terminal_bin")));
    {
        QFile terminal(QStringLiteral("terminal_bin/x-terminal-emulator"));
        ASSERT_TRUE(terminal.open(QIODevice::WriteOnly));
        terminal.write("#!/bin/sh\nshift\n/bin/sleep 1000 | /usr/bin/setsid \"$@\"\n");
        terminal.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    MainWindow& w = startWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QObject::connect(w.jobLauncher(), &JobLauncher::jobStarted, [this](MuxJob* job) { started.append(job); });
    dialogs.calls.clear();
    const QString folder = absolute(QStringLiteral("user files"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // A finished job, its window left open.
    const QString done = folder + QStringLiteral("/done.h264");
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video.h264")), done));
    dropVideo(done);
    QPointer<MuxJob> finished = startJob([](MuxJob& job) { return !job.running(); });
    ASSERT_TRUE(finished && finished->outcome());
    EXPECT_EQ(finished->outcome()->end, JobState::Completed);

    // A debug terminal job on the same video (it overwrites the first output when told).
    trigger(
        {QStringLiteral("Options"), QStringLiteral("Shell Options"), QStringLiteral("CMD Shell (Debug)")});
    usePathFolder(QStringLiteral("terminal_bin"));
    const QString doneOutput = folder + QStringLiteral("/done.muxed_output.mp4");
    const QDateTime firstWrite = QFileInfo(doneOutput).lastModified();
    ASSERT_TRUE(firstWrite.isValid());
    dialogs.yesNoAnswers = {true};
    click("start_button");
    ASSERT_EQ(jobs.runningCount(), 1) << dialogs.messageLog().join('\n').toStdString();
    usePathFolder(QStringLiteral("empty_bin"));
    trigger({QStringLiteral("Options"), QStringLiteral("Shell Options"), QStringLiteral("Progress Bars")});
    qint64 terminalPid = 0;
    for (const QObject* child : w.jobLauncher()->children())
        if (const auto* process = qobject_cast<const QProcess*>(child))
            terminalPid = process->processId();
    ASSERT_GT(terminalPid, 0);
    // Its tool has written its file; the terminal stays open.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<qint64> tree = processTree(terminalPid);
            return QFileInfo(doneOutput).lastModified() != firstWrite && tree.size() >= 3 &&
                   std::none_of(tree.begin(), tree.end(), [](qint64 pid) { return runsTool(pid, "MP4Box"); });
        },
        60000));

    // A failed job: its input is no video stream.
    const QString broken = folder + QStringLiteral("/broken.h264");
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video.h264")), broken));
    dropVideo(broken);
    {
        QFile garbage(broken);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(QByteArray(4096, '\x5a'));
    }
    QPointer<MuxJob> failed = startJob([](MuxJob& job) { return !job.running(); });
    ASSERT_TRUE(failed && failed->outcome());
    EXPECT_EQ(failed->outcome()->end, JobState::Failed);

    // A running job, writing its file. The video is given as the short clip, then
    // replaced by a stream of a few hundred MB (the clip many times over) before the
    // start, so the muxer is still at work when the program ends.
    const QString big = folder + QStringLiteral("/big.h264");
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video.h264")), big));
    dropVideo(big);
    {
        QFile clip(testMedia(QStringLiteral("video.h264")));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        QByteArray block = clip.readAll();
        while (block.size() < 8 * 1024 * 1024)
            block += block;
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        while (out.size() < 256LL * 1024 * 1024)
            ASSERT_EQ(out.write(block), block.size());
    }
    // What the folder holds before the running job: its unfinished file must go too.
    const QStringList before = listing(folder);
    QPointer<MuxJob> running = startJob([](MuxJob& job) {
        return !job.running() || (job.window() && job.window()->logText().contains("ISO File Writing"));
    });
    ASSERT_TRUE(running && running->running());

    const QList<QPointer<ProgressWindow>> windows{finished->window(), failed->window(), running->window()};
    for (const auto& progress : windows)
        ASSERT_TRUE(progress && progress->isVisible());
    QList<qint64> processes = processTree(terminalPid);
    processes += processTree(running->processId());
    dialogs.calls.clear();
    dialogs.yesNoAnswers = {true};

    // As the program's entry wires it; a window that refused to close would keep the
    // loop running until the guard ends it with another code.
    QObject::connect(&w, &MainWindow::programEnded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    guard.start(20000);
    QTimer::singleShot(0, &w, [&] { trigger({QStringLiteral("File"), QStringLiteral("Exit")}); });
    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();

    EXPECT_EQ(dialogs.messageLog().size(), 1) << dialogs.messageLog().join('\n').toStdString();
    EXPECT_FALSE(w.isVisible());
    for (const auto& progress : windows)
        EXPECT_TRUE(!progress || !progress->isVisible());
    for (qint64 pid : processes)
        EXPECT_TRUE(processGone(pid)) << pid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobs.runningCount() == 0; }, 2000));
    EXPECT_EQ(listing(folder), before);
    QFile::remove(big);
}

} // namespace
} // namespace corvane::testing

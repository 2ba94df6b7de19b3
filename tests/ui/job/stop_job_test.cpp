// Stopping a real mux from its progress window, at three moments of the run: the job's
// processes end within the grace and the output folder holds exactly what it held.
#include "job_fixture.h"
#include "support/process_probe.h"

#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace corvane::testing {
namespace {

QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A raw stream of a few hundred MB: the short clip many times over (each copy starts
// with a key frame), so the muxer is still importing or writing when it is stopped.
bool makeBigStream(const QString& path, qint64 size) {
    QFile clipFile(testMedia(QStringLiteral("video.h264")));
    if (!clipFile.open(QIODevice::ReadOnly))
        return false;
    QByteArray block = clipFile.readAll();
    while (block.size() < 8 * 1024 * 1024)
        block += block;
    QFile big(path);
    if (!big.open(QIODevice::WriteOnly))
        return false;
    while (big.size() < size)
        if (big.write(block) != block.size())
            return false;
    return true;
}

struct Moment {
    const char* name;
    std::function<bool(ProgressWindow&)> reached;
};

TEST_F(JobFixture, StopAtAnyMomentEndsTheJobAndLeavesTheFolderAsItWas) {
    const QString big = dir.filePath(QStringLiteral("big.h264"));
    ASSERT_TRUE(makeBigStream(big, 256LL * 1024 * 1024));
    host.setup.videoInput = big;
    host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("25"));
    host.setup.setDefaultOutput(big);
    const QStringList before = listing(dir.path());
    JobLauncher launcher(*services, host, *runner);
    QPointer<MuxJob> job;
    QObject::connect(&launcher, &JobLauncher::jobStarted, [&](MuxJob* started) { job = started; });

    const Moment moments[] = {
        {"before the first stage line", [](ProgressWindow&) { return true; }},
        {"mid-import",
         [](ProgressWindow& w) {
             return w.stepText() == QStringLiteral("Step 1 out of 2") && w.percent() > 0 && w.percent() < 90;
         }},
        {"during ISO File Writing",
         [](ProgressWindow& w) {
             return w.stepText() == QStringLiteral("Muxing imports to .Mp4") && w.percent() > 0 &&
                    w.logText().contains(QStringLiteral("ISO File Writing"));
         }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        dialogs.yesNoAnswers = {true};
        launcher.start();
        ASSERT_TRUE(job);
        QPointer<ProgressWindow> window = job->window();
        const qint64 pid = job->processId();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !window || !job->running() || moment.reached(*window); }, 120000));
        ASSERT_TRUE(window && job->running()) << "the job ended before it could be stopped";

        window->close();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !window && processGone(pid) && listing(dir.path()) == before; }, 2000));
        EXPECT_EQ(listing(dir.path()), before);
        EXPECT_TRUE(processGone(pid));
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 5000));
        EXPECT_EQ(jobs.runningCount(), 0);
    }
    EXPECT_EQ(dialogs.messageLog(),
              QStringList(3, QStringLiteral("yesno|Prompt|Are you sure you want to stop the mux?")));
    QFile::remove(big);
}

} // namespace
} // namespace corvane::testing

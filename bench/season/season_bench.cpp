// How much a season loses between its jobs: sets up every video of a folder as "Add
// Videos" does, then times
//   - the same commands run one after another, each as soon as the one before exits,
//   - the jobs through the queue (progress windows hidden, outputs read back), one at a
//     time and two at once,
// and prints each time and its ratio to the first (the goal is 1.3 or less one at a time).
//   bench_season MP4BOX FOLDER [ROUNDS]
#include "config/config_store.h"
#include "job/job.h"
#include "media/media_report.h"
#include "mux/drop_intake.h"
#include "platform/browser.h"
#include "platform/desktop_notifier.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "queue/season_setup.h"
#include "ui/common/dialogs.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"
#include "ui/jobs/queue_runner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace corvane;

namespace {

// Dialogs that show nothing: each yes/no question answers no and each file chooser returns an
// empty name.
struct SilentDialogs : Dialogs {
    void information(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    bool askYesNoFocusNo(QWidget*, const QString&, const QString&) override { return false; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&,
                     const QString&) override {
        return {};
    }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};
// Notices are dropped.
struct NoNotices : Notifier {
    void notify(const QString&, const QString&) override {}
};
// Every tool call returns a default ToolResult without running anything.
struct NoTools : ToolRunner {
    ToolResult run(const QString&, const QStringList&) override { return {}; }
};
// Opening a link does nothing.
struct NoBrowser : BrowserOpener {
    void open(const QUrl&) override {}
};

// Deletes each setup's lastOutput so every timed pass writes its files anew; a file that is not
// there only makes QFile::remove return false.
void removeOutputs(const std::vector<MuxSetup>& setups) {
    for (const MuxSetup& setup : setups)
        QFile::remove(setup.lastOutput);
}

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform so the queue's windows need no display, unless the caller
    // already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_season MP4BOX FOLDER [ROUNDS]\n");
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // ROUNDS goes through atoi, so text that is not a number gives 0 and std::max makes it 1; the
    // default is 3.
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    MediaInfoInspector media;
    QStringList paths;
    // Only files directly in the folder that match *.mp4 are taken, as full paths.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files))
        paths << QDir(folder).filePath(name);
    // The reader inspects each dropped path with the same MediaInfoInspector; seasonVideos groups
    // the paths into videos and seasonJob turns each into the setup that Add Videos would make.
    DropReader reader([&media](const QString& path) { return media.inspect(path); });
    std::vector<MuxSetup> setups;
    for (const VideoSidecars& video : seasonVideos(paths, reader))
        setups.push_back(seasonJob(video, media).setup);
    std::printf("%zu episodes\n", setups.size());

    QTemporaryDir dir;
    ConfigStore config(dir.filePath(QStringLiteral("config.ini")));
    config.loadAndComplete();
    // Auto close is on for both the stored config and the shared setting, so finished progress
    // windows do not stay open between queued jobs.
    config.saveAutoClose(QStringLiteral("on"));
    config.saveResetOnJob(QStringLiteral("off"));
    SilentDialogs dialogs;
    NoTools tools;
    NoBrowser browser;
    JobRegistry jobs;
    Services services{config, media, dialogs, tools, browser, jobs};
    SharedSetting autoClose(QStringLiteral("on"));
    NoNotices notices;

    std::vector<qint64> byHand;
    std::vector<qint64> queuedOne;
    std::vector<qint64> queuedTwo;
    // Each round times three passes over the same setups (commands run by hand, then the queue
    // with a limit of 1 and of 2), removing the outputs before each pass.
    for (int round = 1; round <= rounds; ++round) {
        removeOutputs(setups);
        QElapsedTimer clock;
        clock.start();
        // By hand, each job's command runs as a QProcess with merged output and no timeout, and
        // the next starts only once it has exited.
        for (const MuxSetup& setup : setups) {
            const Job job = Job::form(tool, setup);
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(job.command.program, job.command.arguments);
            process.waitForFinished(-1);
            // Only a non-zero exit code prints the tool's output; the time is kept either way.
            if (process.exitCode() != 0)
                std::fprintf(stderr, "%s", process.readAll().constData());
        }
        byHand.push_back(clock.elapsed());

        for (const int limit : {1, 2}) {
            removeOutputs(setups);
            // A fresh QueueRunner per pass starts from an empty queue; setLimit caps how many jobs
            // run at once.
            QueueRunner runner(
                services, autoClose, notices, [&tool] { return tool; }, nullptr, QString());
            runner.queue().setLimit(limit);
            // The queue is held while the jobs are added so none starts before the clock restarts;
            // releasing it below starts the timed pass.
            runner.queue().hold(true);
            for (const MuxSetup& setup : setups)
                runner.enqueue(setup);
            bool drained = false;
            QObject::connect(&runner.queue(), &JobQueue::drained, [&] {
                drained = true;
                app.quit();
            });
            clock.restart();
            runner.queue().hold(false);
            // The event loop runs only if the queue has not already drained while it was being
            // released.
            if (!drained)
                app.exec();
            (limit == 1 ? queuedOne : queuedTwo).push_back(clock.elapsed());
            // A pass in which fewer jobs completed than were queued is reported, but its time is
            // still recorded.
            int completed = 0;
            for (const Job& job : runner.queue().jobs())
                completed += job.state == JobState::Completed ? 1 : 0;
            if (completed != int(setups.size()))
                std::printf("  %d of %zu jobs completed\n", completed, setups.size());
        }
        // Both queue times are given as ratios to the by-hand time of the same round.
        std::printf("round %d: by hand %lld ms, queued one at a time %lld ms (%.2fx), two at once %lld ms "
                    "(%.2fx)\n",
                    round, static_cast<long long>(byHand.back()), static_cast<long long>(queuedOne.back()),
                    double(queuedOne.back()) / double(byHand.back()),
                    static_cast<long long>(queuedTwo.back()),
                    double(queuedTwo.back()) / double(byHand.back()));
        std::fflush(stdout);
    }
    removeOutputs(setups);
    // Takes a copy, sorts it and returns the upper middle value; with 3 rounds that is the second
    // smallest.
    const auto median = [](std::vector<qint64> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    // The final ratios divide the medians of the times, not the medians of the per-round ratios.
    std::printf("median: by hand %lld ms, one at a time %.2fx, two at once %.2fx\n",
                static_cast<long long>(median(byHand)), double(median(queuedOne)) / double(median(byHand)),
                double(median(queuedTwo)) / double(median(byHand)));
    return 0;
}

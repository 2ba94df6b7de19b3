// The queue with the built muxer: order, jobs at once, removal, failures, notices.
#include "queue_fixture.h"

#include "media/media_report.h"
#include "mux/mux_command.h"
#include "progress/remaining_time.h"
#include "ui/job/job_launcher.h"
#include "ui/job/progress_window.h"

#include <QFile>
#include <QPointer>

namespace corvane::testing {
namespace {

using QueueRun = QueueFixture;

TEST_F(QueueRun, QueuedJobsRunInTheirTurnAndAFailureDoesNotStopTheRest) {
    const struct {
        const char* label;
        int limit;
        bool breakMiddle; // the middle job's video is gone by its turn
        bool removeMiddle;
        std::vector<int> mostAtStart; // tool processes running just after each job started, its own included
        std::vector<JobState> ends;
    } cases[] = {
        {"one at a time",
         1,
         false,
         false,
         {1, 1, 1},
         {JobState::Completed, JobState::Completed, JobState::Completed}},
        {"failure in the middle",
         1,
         true,
         false,
         {1, 1, 1},
         {JobState::Completed, JobState::Failed, JobState::Completed}},
        {"removed job", 1, false, true, {1, 1}, {JobState::Completed, JobState::Completed}},
        {"two at once",
         2,
         false,
         false,
         {0, 1, 1},
         {JobState::Completed, JobState::Completed, JobState::Completed}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        makeRunner();
        startOrder.clear();
        muxersAtStart.clear();
        notifier = {};
        runner->queue().setLimit(c.limit);
        runner->queue().hold(true);
        std::vector<int> ids;
        QStringList outputs;
        for (const char* name : {"first", "second", "third"}) {
            const MuxSetup setup = setupNamed(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(++round));
            outputs << *setup.output;
            ids.push_back(runner->enqueue(setup));
        }
        if (c.breakMiddle)
            QFile::remove(*runner->queue().job(ids[1])->setup.videoInput);
        if (c.removeMiddle) {
            ASSERT_TRUE(runner->queue().remove(ids[1]));
            ids.erase(ids.begin() + 1);
        }
        runner->queue().hold(false);
        ASSERT_TRUE(waitForAllEnded());

        EXPECT_EQ(startOrder, ids);
        if (c.limit == 1) {
            EXPECT_EQ(muxersAtStart, c.mostAtStart);
        } else { // the second starts beside the first; the third waits for a free turn
            EXPECT_EQ(muxersAtStart[1], 2);
        }
        EXPECT_EQ(states(), c.ends);
        for (size_t i = 0; i < c.ends.size(); ++i) {
            const Job* job = runner->queue().job(ids[i]);
            EXPECT_EQ(QFileInfo(job->outputPath()).isFile(), c.ends[i] != JobState::Failed)
                << job->outputPath().toStdString();
            if (c.ends[i] == JobState::Completed) {
                EXPECT_EQ(job->summary.left(17), "1 video, 1 audio,") << job->summary.toStdString();
            }
        }
        if (c.removeMiddle) {
            EXPECT_FALSE(QFileInfo::exists(outputs[1]));
        }
        // Hidden windows: every end is told, then the one summary.
        ASSERT_EQ(notifier.summaries.size(), qsizetype(c.ends.size() + 1))
            << notifier.summaries.join('|').toStdString();
        // Jobs running side by side may end in either order.
        const qsizetype firstNotice =
            notifier.summaries.indexOf("Completed: " + QFileInfo(outputs[0]).fileName());
        ASSERT_GE(firstNotice, 0) << notifier.summaries.join('|').toStdString();
        EXPECT_EQ(notifier.bodies[firstNotice], runner->queue().job(ids[0])->summary);
        if (c.breakMiddle) {
            EXPECT_TRUE(notifier.summaries[1].startsWith("Failed: ")) << notifier.summaries[1].toStdString();
            // The muxer's own "Error:" line says why, in the notice as in the job's cause.
            const Job* broken = runner->queue().job(ids[1]);
            const QString missing = QFileInfo(*broken->setup.videoInput).fileName();
            EXPECT_TRUE(broken->cause.startsWith("MP4Box exited with code 1: ") &&
                        broken->cause.contains(missing))
                << broken->cause.toStdString();
            EXPECT_EQ(notifier.summaries[1],
                      "Failed: " + QFileInfo(broken->outputPath()).fileName() + " (" + broken->cause + ")");
        }
        EXPECT_EQ(notifier.summaries.last(), "Queue finished");
        EXPECT_TRUE(notifier.bodies.last().startsWith(QStringLiteral("%1 jobs ended: ").arg(c.ends.size())));
    }
}

TEST_F(QueueRun, AJobInSightIsNotToldButOneClosingByItselfIs) {
    const struct {
        const char* label;
        const char* autoCloseOption;
        bool showWindow;
        bool told;
    } cases[] = {
        {"hidden window", "off", false, true},
        {"window on screen", "off", true, false},
        {"window that closes by itself", "on", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setOption(config_keys::kAutoCloseSection, QLatin1String(c.autoCloseOption));
        makeRunner();
        notifier = {};
        runner->queue().hold(true);
        const int id = runner->enqueue(setupNamed(QStringLiteral("sight %1").arg(++round)));
        runner->queue().hold(false);
        if (c.showWindow) {
            runner->showProgress(id);
            ASSERT_TRUE(runner->muxJob(id) && runner->muxJob(id)->window()->isVisible());
        }
        ASSERT_TRUE(waitForAllEnded());
        EXPECT_EQ(
            notifier.summaries.contains(QStringLiteral("Completed: sight %1.muxed_output.mp4").arg(round)),
            c.told)
            << notifier.summaries.join('|').toStdString();
    }
}

// The tool here is a script that writes progress slowly: the window must show the
// percentage of the whole job in its title, the stage's on its bar, and the time left
// beside the step while the job runs.
TEST_F(QueueRun, ProgressWindowShowsPercentAndTimeLeftWhileRunning) {
    runner->queue().hold(true);
    host.tool = fakeTool("echo 'Importing: |   | (00/100)'; echo 'Importing: |   | (100/100)';"
                         "echo 'Importing: |   | (00/100)'; echo 'Importing: |   | (100/100)';"
                         "echo 'ISO File Writing: |   | (00/100)'; sleep 0.3;"
                         "echo 'ISO File Writing: |   | (20/100)'; sleep 30");
    const MuxSetup setup = setupNamed(QStringLiteral("slow"));
    const int id = runner->enqueue(setup);
    runner->queue().hold(false);
    MuxJob* job = runner->muxJob(id);
    ASSERT_TRUE(job);
    runner->showProgress(id);
    QPointer<ProgressWindow> window = job->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->percent() == 20; }, 10000));
    // The video, the audio, and a fifth of the writing, each by the bytes it handles.
    const std::vector<double> weights = progressStageWeights(setup);
    ASSERT_EQ(weights.size(), 3u);
    const double expected =
        (weights[0] + weights[1] + 0.2 * weights[2]) / (weights[0] + weights[1] + weights[2]);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("%1 % - slow").arg(wholePercent(expected)));
    EXPECT_TRUE(window->remainingText().startsWith("about ")) << window->remainingText().toStdString();
    EXPECT_TRUE(window->remainingText().endsWith(" left"));
    const Job* entry = runner->queue().job(id);
    EXPECT_EQ(entry->percent, wholePercent(expected));
    EXPECT_NEAR(entry->fraction, expected, 1e-9);

    dialogs.yesNoAnswers = {true};
    runner->stop(id, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !runner->muxJob(id) || !runner->muxJob(id)->running(); }, 20000));
    EXPECT_EQ(runner->queue().job(id)->state, JobState::Stopped);
    if (window) {
        EXPECT_EQ(window->windowTitle(), "slow");
        EXPECT_TRUE(window->remainingText().isEmpty());
    }
}

} // namespace
} // namespace corvane::testing

namespace corvane::testing {
namespace {

// "Start Job" runs at once, beside the queue; with auto-close on its window goes by
// itself at the end, so the desktop is told how it went.
TEST_F(QueueRun, AStartedJobIsFollowedAndToldWhenItsWindowClosesByItself) {
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    JobLauncher launcher(*services, host, *runner);
    setupNamed(QStringLiteral("now"));
    launcher.start();
    ASSERT_EQ(runner->queue().jobs().size(), 1u);
    EXPECT_FALSE(runner->queue().jobs()[0].queued);
    // The same output again while the first job runs: refused, nothing starts.
    launcher.start();
    EXPECT_EQ(runner->queue().jobs().size(), 1u);
    ASSERT_EQ(dialogs.callsOf("error").size(), 1u);
    EXPECT_TRUE(dialogs.callsOf("error")[0].text.startsWith("Another job is already writing "));

    ASSERT_TRUE(waitForAllEnded());
    EXPECT_EQ(runner->queue().jobs()[0].state, JobState::Completed);
    ASSERT_EQ(notifier.summaries, QStringList{"Completed: now.muxed_output.mp4"});
    EXPECT_TRUE(notifier.bodies[0].startsWith("1 video, 1 audio, ")) << notifier.bodies[0].toStdString();
}

} // namespace
} // namespace corvane::testing

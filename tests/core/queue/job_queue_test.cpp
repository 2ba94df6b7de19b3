#include "queue/job_queue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;

namespace {
MuxSetup setupFor(const QString& video) {
    MuxSetup setup;
    setup.videoInput = "/media/" + video + ".mkv";
    setup.setDefaultOutput(*setup.videoInput);
    return setup;
}

// Records what the queue asks to start and ends jobs as a script says, checking after
// every change that no more queue-started jobs run than the limit allows.
struct Driver {
    JobQueue queue{[this] { return now; }};
    qint64 now = 0;
    std::vector<int> started;
    int mostRunning = 0;
    std::vector<QueueSummary> drained;

    Driver() {
        QObject::connect(&queue, &JobQueue::startRequested, [this](int id) {
            started.push_back(id);
            mostRunning = std::max(mostRunning, queue.runningQueuedCount());
        });
        QObject::connect(&queue, &JobQueue::drained, [this](const QueueSummary& s) { drained.push_back(s); });
    }
    std::vector<int> running() const {
        std::vector<int> ids;
        for (const Job& job : queue.jobs())
            if (job.state == JobState::Running)
                ids.push_back(job.id);
        return ids;
    }
};
} // namespace

TEST(JobQueue, RunsQueuedJobsInOrderWithinTheLimitAndGoesOnAfterAFailure) {
    const struct {
        const char* label;
        int limit;
        std::vector<JobState> ends; // how each job ends, in the order they run
        std::vector<size_t> runningAtOnce;
    } cases[] = {
        {"one at a time", 1, {JobState::Completed, JobState::Completed, JobState::Completed}, {1, 1, 1}},
        {"failure in the middle", 1, {JobState::Completed, JobState::Failed, JobState::Completed}, {1, 1, 1}},
        {"two at once", 2, {JobState::Completed, JobState::Stopped, JobState::Completed}, {2, 2, 1}},
        {"more than jobs", 4, {JobState::Failed, JobState::Failed, JobState::Failed}, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Driver d;
        d.queue.setLimit(c.limit);
        std::vector<int> ids;
        for (const char* name : {"a", "b", "c"})
            ids.push_back(d.queue.enqueue(setupFor(name)));
        for (size_t i = 0; i < c.ends.size(); ++i) {
            const std::vector<int> running = d.running();
            ASSERT_EQ(running.size(), c.runningAtOnce[i]);
            ASSERT_EQ(running.front(), ids[i]); // the oldest still running ends first
            d.now += 1000;
            d.queue.setEnded(running.front(), c.ends[i], "cause");
        }
        EXPECT_EQ(d.started, ids);
        EXPECT_LE(d.mostRunning, c.limit);
        EXPECT_TRUE(d.running().empty());
        ASSERT_EQ(d.drained.size(), 1u);
        const QueueSummary& s = d.drained.front();
        EXPECT_EQ(s.completed + s.failed + s.stopped, 3);
        EXPECT_EQ(s.failed, int(std::count(c.ends.begin(), c.ends.end(), JobState::Failed)));
    }
}

// A job whose tool has ended leaves its turn to the next one while its output is read
// back; the queue is drained only once that job has ended too.
TEST(JobQueue, TheNextJobStartsWhenTheToolEndsNotWhenItsOutputIsChecked) {
    Driver d;
    d.queue.setLimit(1);
    const int a = d.queue.enqueue(setupFor("a"));
    const int b = d.queue.enqueue(setupFor("b"));
    ASSERT_EQ(d.started, std::vector<int>({a}));
    d.queue.setToolEnded(a);
    d.queue.setToolEnded(a); // told twice, counted once
    ASSERT_EQ(d.started, std::vector<int>({a, b}));
    EXPECT_EQ(d.running(), std::vector<int>({a, b}));
    d.queue.setToolEnded(b);
    d.queue.setEnded(b, JobState::Completed);
    EXPECT_TRUE(d.drained.empty()); // a is still being checked
    d.queue.setEnded(a, JobState::Completed);
    ASSERT_EQ(d.drained.size(), 1u);
    EXPECT_EQ(d.drained.front().completed, 2);
}

TEST(JobQueue, OnlyQueuedJobsAreRemovedOrMovedAndARemovedJobNeverStarts) {
    Driver d;
    d.queue.hold(true);
    const int a = d.queue.enqueue(setupFor("a"));
    const int b = d.queue.enqueue(setupFor("b"));
    const int c = d.queue.enqueue(setupFor("c"));
    const int e = d.queue.enqueue(setupFor("e"));
    EXPECT_TRUE(d.started.empty()); // held: nothing starts

    EXPECT_TRUE(d.queue.moveUp(c));    // a c b e
    EXPECT_FALSE(d.queue.moveUp(a));   // already first
    EXPECT_TRUE(d.queue.moveDown(a));  // c a b e
    EXPECT_FALSE(d.queue.moveDown(e)); // already last
    EXPECT_TRUE(d.queue.remove(b));    // c a e
    EXPECT_FALSE(d.queue.remove(b));

    d.queue.hold(false);
    ASSERT_EQ(d.started, std::vector<int>({c}));
    EXPECT_FALSE(d.queue.remove(c)); // running
    EXPECT_FALSE(d.queue.moveDown(c));
    EXPECT_TRUE(d.queue.moveUp(e)); // e passes a, not the running job: c e a
    d.queue.setEnded(c, JobState::Completed);
    d.queue.setEnded(e, JobState::Completed);
    d.queue.setEnded(a, JobState::Completed);
    EXPECT_EQ(d.started, std::vector<int>({c, e, a}));
    EXPECT_EQ(d.queue.job(b), nullptr);
}

TEST(JobQueue, StartedJobsShowButDoNotTakeATurnAndRetryRunsAtOnce) {
    Driver d;
    const int direct = d.queue.addStarted(setupFor("direct"));
    const int a = d.queue.enqueue(setupFor("a"));
    EXPECT_EQ(d.started, std::vector<int>({a})); // the started job takes no turn
    EXPECT_EQ(d.queue.outputsInUse().size(), 2);
    d.queue.setEnded(direct, JobState::Failed, "MP4Box exited with code 1");
    d.queue.setEnded(a, JobState::Completed);
    ASSERT_EQ(d.drained.size(), 1u);
    EXPECT_EQ(d.drained[0].text(), "1 job ended: 1 completed");
    // The output check's warnings arrive after the end: the summary moves the job.
    EXPECT_EQ(d.queue.job(a)->state, JobState::Completed);
    EXPECT_EQ(d.queue.job(direct)->cause, "MP4Box exited with code 1");

    EXPECT_FALSE(d.queue.retry(42, false));
    EXPECT_TRUE(d.queue.retry(direct, true));
    // Run again at once in its own row, like "Start Job": it takes no turn of the queue.
    EXPECT_EQ(d.started, std::vector<int>({a}));
    EXPECT_EQ(d.queue.job(direct)->state, JobState::Running);
    EXPECT_FALSE(d.queue.job(direct)->queued);
    EXPECT_TRUE(d.queue.job(direct)->replaceAgreed);
    EXPECT_TRUE(d.queue.job(direct)->cause.isEmpty());
    EXPECT_EQ(d.queue.jobs().size(), 2u);
    d.queue.setEnded(direct, JobState::Completed);
    d.queue.setEnded(direct, JobState::CompletedWithWarnings);
    EXPECT_EQ(d.queue.job(direct)->state, JobState::CompletedWithWarnings);
    // Running a finished job again while it runs is refused.
    EXPECT_TRUE(d.queue.retry(direct, false));
    EXPECT_FALSE(d.queue.retry(direct, false));
    ASSERT_EQ(d.drained.size(), 1u);
}

TEST(JobQueue, StateTextsAndTimes) {
    const struct {
        JobState state;
        int percent;
        const char* text;
    } cases[] = {
        {JobState::Queued, 0, "Queued"},
        {JobState::Running, 42, "Running 42 %"},
        {JobState::Completed, 100, "Completed"},
        {JobState::CompletedWithWarnings, 100, "Completed with warnings"},
        {JobState::Failed, 3, "Failed"},
        {JobState::Stopped, 3, "Stopped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jobStateText(c.state, c.percent), c.text);

    Driver d;
    d.now = 5000;
    const int a = d.queue.enqueue(setupFor("a b [1]"));
    d.now = 8000;
    d.queue.setProgress(a, 50, 0.5);
    d.queue.setEnded(a, JobState::Completed);
    const Job* job = d.queue.job(a);
    EXPECT_EQ(job->videoName(), "a b [1].mkv");
    EXPECT_EQ(*job->endedMs - *job->startedMs, 3000);
    EXPECT_EQ(job->percent, 50);
}

TEST(JobQueue, AChapterFileStaysInUseWhileAJobMayStillReadIt) {
    Driver d;
    d.queue.hold(true);
    const auto withChapters = [](const char* video, const QString& chapters) {
        MuxSetup setup = setupFor(video);
        setup.chapterInput = chapters;
        return setup;
    };
    const QString shared = "/runtime/chapters/shared.txt";
    const QString own = "/runtime/chapters/own.txt";
    const QString done = "/runtime/chapters/done.txt";
    const int started = d.queue.addStarted(withChapters("started", shared));
    const int waiting = d.queue.enqueue(withChapters("waiting", shared));
    const int removed = d.queue.enqueue(withChapters("removed", own));
    const int completed = d.queue.addStarted(withChapters("completed", done));
    d.queue.enqueue(setupFor("none"));
    QStringList inUse = d.queue.chapterInputsInUse();
    inUse.sort();
    EXPECT_EQ(inUse, QStringList({done, own, shared})); // each once, a job without chapters names none

    EXPECT_TRUE(d.queue.remove(removed));
    d.queue.setEnded(completed, JobState::Completed);
    EXPECT_EQ(d.queue.chapterInputsInUse(), QStringList({shared}));
    // A failed job may be retried or its setup edited: its file stays this session, and
    // it is kept for the next one only while a queued job names it.
    d.queue.setEnded(started, JobState::Failed, "cause");
    EXPECT_EQ(d.queue.chapterInputsInUse(), QStringList({shared}));
    EXPECT_EQ(d.queue.chapterInputsInUse(true), QStringList({shared}));
    d.queue.hold(false);
    ASSERT_EQ(d.queue.job(waiting)->state, JobState::Running);
    EXPECT_TRUE(d.queue.chapterInputsInUse(true).isEmpty());
    d.queue.setEnded(waiting, JobState::Completed);
    EXPECT_EQ(d.queue.chapterInputsInUse(), QStringList({shared}));
}

TEST(JobQueue, OnlyChapterInputsInTheProgramsChapterFolderAreItsOwn) {
    const auto withChapters = [](const QString& chapters) {
        MuxSetup setup = setupFor("v");
        if (!chapters.isNull())
            setup.chapterInput = chapters;
        return setup;
    };
    const std::vector<MuxSetup> setups = {
        withChapters("/runtime/chapters/a.txt"),     withChapters("/runtime/chapters/./a.txt"),
        withChapters("/runtime/chapters/b.txt"),     withChapters("/media/v.txt"),
        withChapters("/runtime/chapters/sub/c.txt"), withChapters(QString()),
    };
    EXPECT_EQ(
        chapterFilesIn(setups, "/runtime/chapters/"),
        QStringList({"/runtime/chapters/a.txt", "/runtime/chapters/./a.txt", "/runtime/chapters/b.txt"}));
    EXPECT_TRUE(chapterFilesIn(setups, QString()).isEmpty());
}

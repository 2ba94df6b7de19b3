/*
 * Keeps the session's jobs in list order and decides when queued ones start. setLimit, hold,
 * enqueue, setToolEnded and a running job's setEnded end in startWaiting. startWaiting marks the
 * first queued jobs Running and emits startRequested while fewer than limit_ queue-started jobs
 * still run their tool. setEnded counts the endings of queue-started jobs into sinceDrained_, and
 * startWaiting hands that count out through drained once nothing waits or runs. Jobs added by
 * addStarted, addNotRun or retry carry queued false, so they take no turn and stay out of the
 * summary.
 */
#include "queue/job_queue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace corvane {

QString QueueSummary::text() const {
    const int total = completed + withWarnings + failed + stopped;
    QStringList parts;
    // Zero counts are left out: one stopped job alone reads "1 job ended: 1 stopped".
    if (completed)
        parts << QStringLiteral("%1 completed").arg(completed);
    if (withWarnings)
        parts << QStringLiteral("%1 completed with warnings").arg(withWarnings);
    if (failed)
        parts << QStringLiteral("%1 failed").arg(failed);
    if (stopped)
        parts << QStringLiteral("%1 stopped").arg(stopped);
    return QStringLiteral("%1 %2 ended: %3")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("job") : QStringLiteral("jobs"), parts.join(QStringLiteral(", ")));
}

namespace {
qint64 monotonicMs() {
    // The static timer starts on the first call, so the values only count from then and mean
    // something only when compared with each other.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}
} // namespace

JobQueue::JobQueue(std::function<qint64()> clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : std::function<qint64()>(monotonicMs)) {}

void JobQueue::setLimit(int limit) {
    // setLimit(9) gives 4 and setLimit(0) gives 1; a raised limit lets startWaiting start more
    // jobs now.
    limit_ = std::clamp(limit, kMinLimit, kMaxLimit);
    startWaiting();
}

void JobQueue::hold(bool held) {
    held_ = held;
    startWaiting();
}

int JobQueue::enqueue(Job job) {
    // Ids start at 1 and are never reused, so id 0 names no job; outputsInUse's default except of
    // 0 therefore leaves nothing out.
    job.id = nextId_++;
    job.state = JobState::Queued;
    job.queued = true;
    jobs_.push_back(std::move(job));
    emit listChanged();
    const int id = jobs_.back().id;
    startWaiting();
    return id;
}

int JobQueue::addNotRun(Job job, const QString& cause) {
    job.id = nextId_++;
    job.queued = false;
    job.state = JobState::Failed;
    job.cause = cause;
    job.startedMs.reset();
    // No startWaiting call is made here: a job that was never run frees no turn.
    job.endedMs = clock_();
    jobs_.push_back(std::move(job));
    emit listChanged();
    return jobs_.back().id;
}

int JobQueue::addStarted(Job job) {
    job.id = nextId_++;
    job.queued = false;
    job.state = JobState::Running;
    // The job runs without a turn because queued is false, so it does not count against limit_.
    job.startedMs = clock_();
    jobs_.push_back(std::move(job));
    emit listChanged();
    return jobs_.back().id;
}

Job* JobQueue::find(int id) {
    const int index = indexOf(id);
    // The pointer points into jobs_ and goes stale after any add or erase.
    return index < 0 ? nullptr : &jobs_[static_cast<size_t>(index)];
}

const Job* JobQueue::job(int id) const {
    const int index = indexOf(id);
    return index < 0 ? nullptr : &jobs_[static_cast<size_t>(index)];
}

int JobQueue::indexOf(int id) const {
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (jobs_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

bool JobQueue::remove(int id) {
    const int index = indexOf(id);
    // Running and ended jobs cannot be removed.
    if (index < 0 || jobs_[static_cast<size_t>(index)].state != JobState::Queued)
        return false;
    jobs_.erase(jobs_.begin() + index);
    emit listChanged();
    return true;
}

int JobQueue::clearEnded(const QList<int>& keep) {
    const auto cleared = std::remove_if(jobs_.begin(), jobs_.end(), [&keep](const Job& job) {
        return hasEnded(job.state) && !keep.contains(job.id);
    });
    // remove_if keeps the order of the kept jobs and moves the cleared ones to the tail. The
    // tail's length is the count: five jobs with two unkept ended ones gives 2.
    const int count = static_cast<int>(std::distance(cleared, jobs_.end()));
    if (count == 0)
        return 0;
    jobs_.erase(cleared, jobs_.end());
    emit listChanged();
    return count;
}

bool JobQueue::moveUp(int id) {
    const int index = indexOf(id);
    if (index < 0 || jobs_[static_cast<size_t>(index)].state != JobState::Queued)
        return false;
    // Running and ended jobs stay in place. Only the nearest queued job is swapped, so in [Q1, R2,
    // Q3] moving job 3 up gives [Q3, R2, Q1].
    for (int other = index - 1; other >= 0; --other) {
        if (jobs_[static_cast<size_t>(other)].state == JobState::Queued) {
            std::swap(jobs_[static_cast<size_t>(other)], jobs_[static_cast<size_t>(index)]);
            emit listChanged();
            return true;
        }
    }
    return false;
}

bool JobQueue::moveDown(int id) {
    const int index = indexOf(id);
    if (index < 0 || jobs_[static_cast<size_t>(index)].state != JobState::Queued)
        return false;
    for (size_t other = static_cast<size_t>(index) + 1; other < jobs_.size(); ++other) {
        if (jobs_[other].state == JobState::Queued) {
            std::swap(jobs_[other], jobs_[static_cast<size_t>(index)]);
            emit listChanged();
            return true;
        }
    }
    return false;
}

bool JobQueue::retry(int id, bool replaceAgreed) {
    Job* job = find(id);
    if (!job || !hasEnded(job->state))
        return false;
    // A retried job runs at once with queued false, so it takes no turn, adds nothing to the
    // drained summary and is not started by startWaiting.
    job->state = JobState::Running;
    job->queued = false;
    job->replaceAgreed = replaceAgreed;
    job->toolEnded = false;
    job->percent = 0;
    job->fraction = 0.0;
    job->cause.clear();
    job->summary.clear();
    job->startedMs = clock_();
    job->progressSinceMs.reset();
    job->endedMs.reset();
    emit jobChanged(id);
    return true;
}

void JobQueue::setProgress(int id, int percent, double fraction) {
    Job* job = find(id);
    if (!job || job->state != JobState::Running)
        return;
    job->percent = std::clamp(percent, 0, 100);
    job->fraction = std::clamp(fraction, 0.0, 1.0);
    // progressSinceMs keeps the time of the run's first progress report only.
    if (!job->progressSinceMs)
        job->progressSinceMs = clock_();
    emit jobChanged(id);
}

void JobQueue::setToolEnded(int id) {
    Job* job = find(id);
    if (!job || job->state != JobState::Running || job->toolEnded)
        return;
    // A job whose tool has ended drops out of turnsTaken, so the next queued job can start while
    // this one's output is still checked.
    job->toolEnded = true;
    emit jobChanged(id);
    startWaiting();
}

void JobQueue::setEnded(int id, JobState state, const QString& cause) {
    Job* job = find(id);
    if (!job || !hasEnded(state))
        return;
    const bool wasRunning = job->state == JobState::Running;
    // A later word on an ended job (warnings found by the output check) changes its state
    // but is not counted again.
    if (!wasRunning && !hasEnded(job->state))
        return;
    // Only a running queue-started job's end is counted; any ended state other than the first
    // three counts as stopped.
    if (wasRunning && job->queued) {
        switch (state) {
        case JobState::Completed:
            ++sinceDrained_.completed;
            break;
        case JobState::CompletedWithWarnings:
            ++sinceDrained_.withWarnings;
            break;
        case JobState::Failed:
            ++sinceDrained_.failed;
            break;
        default:
            ++sinceDrained_.stopped;
            break;
        }
    } else if (!wasRunning && job->queued && job->state == JobState::Completed &&
               state == JobState::CompletedWithWarnings) {
        // A completed job later found with warnings moves one count between fields, so the total
        // stays the same.
        --sinceDrained_.completed;
        ++sinceDrained_.withWarnings;
    }
    job->state = state;
    job->cause = cause;
    if (!job->endedMs)
        job->endedMs = clock_();
    emit jobChanged(id);
    // Only a running job's end can free a turn.
    if (wasRunning)
        startWaiting();
}

void JobQueue::setSummary(int id, const QString& summary) {
    if (Job* job = find(id)) {
        job->summary = summary;
        emit jobChanged(id);
    }
}

std::vector<const Job*> JobQueue::queuedJobs() const {
    std::vector<const Job*> out;
    for (const Job& job : jobs_)
        if (job.state == JobState::Queued)
            out.push_back(&job);
    return out;
}

QStringList JobQueue::outputsInUse(int except, bool runningOnly) const {
    QStringList out;
    for (const Job& job : jobs_)
        if (job.id != except && !hasEnded(job.state) && !job.outputPath().isEmpty() &&
            (!runningOnly || job.state == JobState::Running))
            out << job.outputPath();
    return out;
}

QStringList chapterFilesIn(const std::vector<MuxSetup>& setups, const QString& chaptersFolder) {
    QStringList out;
    if (chaptersFolder.isEmpty())
        return out;
    // Both sides are cleaned absolute paths, so a relative or "./"-style folder compares equal to
    // the file's folder.
    const QString folder = QDir::cleanPath(QFileInfo(chaptersFolder).absoluteFilePath());
    for (const MuxSetup& setup : setups) {
        if (!setup.chapterInput || setup.chapterInput->isEmpty())
            continue;
        const QFileInfo file(*setup.chapterInput);
        if (QDir::cleanPath(file.absolutePath()) == folder && !out.contains(*setup.chapterInput))
            out << *setup.chapterInput;
    }
    return out;
}

QStringList JobQueue::chapterInputsInUse(bool queuedOnly) const {
    QStringList out;
    for (const Job& job : jobs_) {
        // Without queuedOnly, only cleanly completed jobs drop out: queued, running, failed,
        // stopped and warned jobs may still read their chapter file.
        const bool mayRead = queuedOnly ? job.state == JobState::Queued : job.state != JobState::Completed;
        if (mayRead && job.setup.chapterInput && !out.contains(*job.setup.chapterInput))
            out << *job.setup.chapterInput;
    }
    return out;
}

int JobQueue::runningQueuedCount() const {
    return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) {
        // This count includes jobs whose tool has ended but whose output is still being checked,
        // so drained waits for them too.
        return job.queued && job.state == JobState::Running;
    }));
}

int JobQueue::turnsTaken() const {
    return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) {
        return job.queued && job.state == JobState::Running && !job.toolEnded;
    }));
}

void JobQueue::startWaiting() {
    // A start request may end its job before it returns (a tool that cannot start):
    // that end asks again, and this one loop serves both.
    if (starting_) {
        // The outer loop reads again_ and makes one more pass once the current pass returns.
        again_ = true;
        return;
    }
    starting_ = true;
    do {
        again_ = false;
        // For example, with a limit of 2, one tool running and three queued, only the first queued
        // job starts before turnsTaken reaches 2.
        while (!held_ && turnsTaken() < limit_) {
            auto next = std::find_if(jobs_.begin(), jobs_.end(),
                                     [](const Job& job) { return job.state == JobState::Queued; });
            if (next == jobs_.end())
                break;
            // The job is marked Running before the signals go out, so turnsTaken counts it on the
            // next pass and any slot sees it running. The id is taken first because slots may add
            // jobs, which can move the vector and leave next stale.
            next->state = JobState::Running;
            next->toolEnded = false;
            next->startedMs = clock_();
            next->progressSinceMs.reset();
            const int id = next->id;
            emit jobChanged(id);
            emit startRequested(id);
        }
    } while (again_);
    starting_ = false;

    const bool waiting =
        std::any_of(jobs_.begin(), jobs_.end(), [](const Job& job) { return job.state == JobState::Queued; });
    const int ended =
        sinceDrained_.completed + sinceDrained_.withWarnings + sinceDrained_.failed + sinceDrained_.stopped;
    // The check ends > 0 keeps drained from firing for a session that only ever had jobs started
    // at once.
    if (!waiting && runningQueuedCount() == 0 && ended > 0) {
        const QueueSummary summary = sinceDrained_;
        // The count is reset before the signal, so jobs that end from a slot start a fresh
        // summary.
        sinceDrained_ = {};
        emit drained(summary);
    }
}

} // namespace corvane

#pragma once

#include "job/job.h"
#include "mux/mux_setup.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// The chapter inputs of these setups that lie in the program's own chapters folder
// (chapters imported there because a video's folder took no file), each once.
QStringList chapterFilesIn(const std::vector<MuxSetup>& setups, const QString& chaptersFolder);

// How the jobs that ended since the queue last ran dry went.
struct QueueSummary {
    int completed = 0;
    int withWarnings = 0;
    int failed = 0;
    int stopped = 0;
    // "4 jobs ended: 3 completed, 1 failed"
    QString text() const;
};

// The jobs of this session in their order, and the rule that decides which queued job
// starts when: the first queued ones, while fewer than the limit of queue-started jobs
// run. It starts nothing itself: it asks (startRequested) and is told how each job
// goes. A job that fails does not hold up the others.
class JobQueue : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMinLimit = 1;
    static constexpr int kMaxLimit = 4;

    // clock gives monotonic milliseconds; tests pass their own.
    explicit JobQueue(std::function<qint64()> clock = {}, QObject* parent = nullptr);

    int limit() const { return limit_; }
    // Clamped to 1..4; a higher limit starts waiting jobs at once.
    void setLimit(int limit);

    // While held, queued jobs wait (the jobs of a former session before the user
    // answered, say); released, they start in their turn.
    void hold(bool held);
    bool held() const { return held_; }

    // A job waits for its turn.
    int enqueue(Job job);
    // A job "Start Job" started at once, shown among the others.
    int addStarted(Job job);
    // A job that was not run, for the reason given: shown as failed with its cause, so
    // that Retry and Edit Setup are offered for it like for any other.
    int addNotRun(Job job, const QString& cause);
    // The same, each formed without a tool (for tests of the order alone).
    int enqueue(MuxSetup setup) { return enqueue(Job::form({}, std::move(setup))); }
    int addStarted(MuxSetup setup) { return addStarted(Job::form({}, std::move(setup))); }

    // Only a queued job can be removed or moved, and only among queued jobs.
    bool remove(int id);
    // The ended jobs leave the list, but those in `keep` (whose windows still offer
    // Retry and Edit Setup); the list keeps every ended job until this is asked.
    // Returns how many left.
    int clearEnded(const QList<int>& keep = {});
    bool moveUp(int id);
    bool moveDown(int id);
    // An ended job run again at once, with the same command, in the same place of the
    // list; whoever runs the jobs starts it (the same as "Start Job" does).
    bool retry(int id, bool replaceAgreed);

    void setProgress(int id, int percent, double fraction);
    // The job's tool has ended; what is left (reading its output back) needs no turn of
    // its own, so the next job starts now.
    void setToolEnded(int id);
    void setEnded(int id, JobState state, const QString& cause = {});
    void setSummary(int id, const QString& summary);

    const std::vector<Job>& jobs() const { return jobs_; }
    const Job* job(int id) const;
    std::vector<const Job*> queuedJobs() const;
    // The outputs of running and queued jobs but `except` (of running jobs alone with
    // `runningOnly`): a job must not write to one of them.
    QStringList outputsInUse(int except = 0, bool runningOnly = false) const;
    // The chapter files jobs may still read, each once: those of running and queued jobs
    // and of ended jobs that did not complete cleanly (their windows offer Retry or Edit
    // Setup). With `queuedOnly`, those of the queued jobs alone: what the queue file keeps
    // for the next session once this one ends.
    QStringList chapterInputsInUse(bool queuedOnly = false) const;
    int runningQueuedCount() const;
    // Those of them whose tool still runs: the ones that hold a turn.
    int turnsTaken() const;
    qint64 now() const { return clock_(); }

  signals:
    void startRequested(int id);
    void jobChanged(int id);
    // Jobs added, removed or moved.
    void listChanged();
    // The last queue-started job has ended and none waits.
    void drained(const QueueSummary& summary);

  private:
    Job* find(int id);
    int indexOf(int id) const;
    void startWaiting();

    std::function<qint64()> clock_;
    std::vector<Job> jobs_;
    int nextId_ = 1;
    int limit_ = 1;
    bool held_ = false;
    bool starting_ = false;
    bool again_ = false;
    QueueSummary sinceDrained_;
};

} // namespace corvane

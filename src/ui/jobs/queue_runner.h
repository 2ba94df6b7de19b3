#pragma once

#include "queue/job_queue.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

class MuxJob;
class Notifier;
namespace queue_file {
class Keeper;
}

// Runs the session's jobs, every one the same way: the queued ones in their turn, and
// those "Start Job" or "Retry" started at once, each run with its progress window
// (hidden for queued jobs until asked for). Every job is held to the start rules on
// its way in and again when its turn comes. Keeps the queue's file in step with the
// jobs still waiting and tells the desktop when a job ends out of sight and when the
// queue runs dry.
class QueueRunner : public QObject {
    Q_OBJECT
  public:
    // mp4boxPath gives the tool path as stored, for the commands of jobs formed here;
    // windowParent owns the progress windows. queueFile is where the waiting jobs are
    // kept; empty keeps none.
    QueueRunner(Services& services, SharedSetting& autoCloseWindow, Notifier& notifier,
                std::function<QString()> mp4boxPath, QWidget* windowParent, QString queueFile,
                QObject* parent = nullptr);
    ~QueueRunner() override;

    JobQueue& queue() { return queue_; }
    const JobQueue& queue() const { return queue_; }

    // A checked job waits for its turn.
    int enqueue(Job job);
    // A setup formed into a job here; it is held to the rules at its turn.
    int enqueue(const MuxSetup& setup);
    // "Start Job": a checked job, added to the list and started at once.
    int startNow(Job job);
    // "Retry", from the progress window or the Jobs window: an ended job runs its same
    // command again at once, after the same checks as "Start Job" (an output another
    // job writes is refused, an existing one replaced only after the user's yes), asked
    // over parent. False when it was not run.
    bool retry(int id, QWidget* parent);
    // "Edit Setup": the job's setup back into the main window.
    void editSetup(int id);
    void setEditSetup(std::function<void(const MuxSetup&)> editSetup) { editSetup_ = std::move(editSetup); }

    // The progress window of the job's last run while its process or window is there.
    MuxJob* muxJob(int id) const;
    void showProgress(int id);
    void stop(int id, QWidget* parent);

    // The jobs a former session left waiting, offered back: "Resume n queued jobs?",
    // with each job's output. Each is held to the start rules: one that would replace a
    // file asks as "Start Job" does, and one that may not run is listed with its reason
    // in one message and kept in the Jobs window as not run. A file that cannot be used
    // is set aside and the user told. Call once at start.
    void offerSavedQueue(QWidget* parent);

    // "Clear Ended": the ended jobs leave the list, but those whose progress window is
    // still open (it offers Retry and Edit Setup).
    void clearEnded();

    // The program is ending: the waiting jobs stay in the file, nothing more starts.
    void endWithProgram();

  signals:
    // A run of a job has started, with its progress window.
    void jobStarted(MuxJob* job);
    // A run of a job has ended, however it ended; the queue holds its end state.
    void jobEnded(int id);

  private:
    void startInTurn(int id);
    // Runs the job's command with a progress window of its own.
    void launch(const Job& job, bool showWindow);
    void finish(int id, JobState state, const QString& cause);
    void notifyIfOutOfSight(const Job& job, JobState state, const QString& cause);
    void saveWaiting();

    Services& services_;
    SharedSetting& autoCloseWindow_;
    Notifier& notifier_;
    std::function<QString()> mp4boxPath_;
    QWidget* windowParent_;
    QString queueFile_;
    std::function<void(const MuxSetup&)> editSetup_;
    std::unique_ptr<queue_file::Keeper> keeper_; // set when queueFile_ is
    JobQueue queue_;
    QHash<int, QPointer<MuxJob>> jobs_;
    QList<int> savedIds_; // the waiting jobs as last written
    bool ending_ = false;
};

} // namespace corvane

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

// Runs the session's jobs: the queued ones in their turn and those "Start Job"
// started at once, each a MuxJob with its progress window (hidden for queued jobs until
// asked for). Keeps the queue's file in step with the jobs still waiting and tells the
// desktop when a job ends out of sight and when the queue runs dry.
class QueueRunner : public QObject {
    Q_OBJECT
  public:
    // mp4boxPath gives the tool path as stored when a job starts; windowParent owns the
    // progress windows. queueFile is where the waiting jobs are kept; empty keeps none.
    QueueRunner(Services& services, SharedSetting& autoCloseWindow, Notifier& notifier,
                std::function<QString()> mp4boxPath, QWidget* windowParent, QString queueFile,
                QObject* parent = nullptr);
    ~QueueRunner() override;

    JobQueue& queue() { return queue_; }
    const JobQueue& queue() const { return queue_; }

    int enqueue(const MuxSetup& setup);
    // A job "Start Job" has started: shown and followed like the queued ones.
    void follow(MuxJob* job, const MuxSetup& setup);

    // The job's MuxJob while its process or window is there.
    MuxJob* muxJob(int id) const;
    void showProgress(int id);
    void stop(int id, QWidget* parent);

    // The jobs a former session left waiting, offered back: "Resume n queued jobs?".
    // A file that cannot be used is set aside and the user told. Call once at start.
    void offerSavedQueue(QWidget* parent);

    // The program is ending: the waiting jobs stay in the file, nothing more starts.
    void endWithProgram();

  private:
    void start(int id);
    void onEnded(int id, MuxJob* job);
    void finish(int id, JobState state, const QString& cause);
    void notifyIfOutOfSight(int id, JobState state, const QString& cause);
    void saveWaiting();

    Services& services_;
    SharedSetting& autoCloseWindow_;
    Notifier& notifier_;
    std::function<QString()> mp4boxPath_;
    QWidget* windowParent_;
    QString queueFile_;
    std::unique_ptr<queue_file::Keeper> keeper_; // set when queueFile_ is
    JobQueue queue_;
    QHash<int, QPointer<MuxJob>> jobs_;
    QList<int> savedIds_; // the waiting jobs as last written
    bool ending_ = false;
};

} // namespace corvane

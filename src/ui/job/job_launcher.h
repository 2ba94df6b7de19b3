#pragma once

#include "ui/common/job_host.h"
#include "ui/common/services.h"

#include <QObject>

namespace corvane {

class MuxJob;
class QueueRunner;

// "Start Job" and "Add to Queue": hold the window's setup to the start rules, report
// each input that cannot be used, and hand the job to the runner, which starts it at
// once or in its turn (or run it in a visible terminal in debug mode).
class JobLauncher : public QObject {
    Q_OBJECT
  public:
    JobLauncher(Services& services, JobHost& host, QueueRunner& runner, QObject* parent = nullptr);
    ~JobLauncher() override;

    // The "Start Job" button.
    void start();
    // The "Add to Queue" button: the same checks, then the job goes to the queue.
    void addToQueue();

    // The program is ending: every job, running or finished, with a progress window or
    // in a terminal, ends with its process tree, and every progress window closes
    // without a question. Returns once the processes have ended.
    void endAllJobs();

  signals:
    // A run of a job with a progress window has started (the runner's, passed on).
    void jobStarted(MuxJob* job);

  private:
    void launch(bool queue);
    void clearInputsWhenAsked();

    Services& services_;
    JobHost& host_;
    QueueRunner& runner_;
};

} // namespace corvane

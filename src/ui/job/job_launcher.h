#pragma once

#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace corvane {

class MuxJob;

// "Start Job": checks the output and the inputs, then runs the mux with a progress
// window (or in a visible terminal in debug mode). Any number of jobs may run at once.
class JobLauncher : public QObject {
    Q_OBJECT
  public:
    JobLauncher(Services& services, JobHost& host, SharedSetting& autoCloseWindow, QObject* parent = nullptr);
    ~JobLauncher() override;

    // The "Start Job" button.
    void checkForExistingOutput();

    // The jobs whose process or window is still there (for tests).
    QList<MuxJob*> jobs() const;

    // The program is ending: every job, running or finished, with a progress window or
    // in a terminal, ends with its process tree, and every progress window closes
    // without a question. Returns once the processes have ended.
    void endAllJobs();

  signals:
    // A job with a progress window has started.
    void jobStarted(MuxJob* job);

  private:
    // Checks every input, reports each one missing in order, then runs the job.
    void startJob();
    // Runs a setup as it stands (the window's, or a job's own for "Retry").
    void runSetup(const MuxSetup& setup, bool fromWindow);
    void clearInputsWhenAsked();
    // "Retry" of a job's window: its setup again, in a new window.
    void retry(const MuxSetup& setup);

    Services& services_;
    JobHost& host_;
    SharedSetting& autoCloseWindow_;
    QList<QPointer<MuxJob>> jobs_;
};

} // namespace corvane

#pragma once

#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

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
    void start();
    // The "Add to Queue" button: the same checks, then the setup goes to the queue.
    void addToQueue();

    // The outputs of jobs running or waiting: a new job may not write to one of them.
    void setOutputsInUse(std::function<QStringList()> outputsInUse) {
        outputsInUse_ = std::move(outputsInUse);
    }

    // The jobs whose process or window is still there (for tests).
    QList<MuxJob*> jobs() const;

    // The program is ending: every job, running or finished, with a progress window or
    // in a terminal, ends with its process tree, and every progress window closes
    // without a question. Returns once the processes have ended.
    void endAllJobs();

  signals:
    // A job with a progress window has started.
    void jobStarted(MuxJob* job);
    // The same, with the setup it was started from.
    void jobStartedFrom(MuxJob* job, const MuxSetup& setup);
    // A checked setup for the queue.
    void queueRequested(const MuxSetup& setup);

  private:
    // Checks every input, reports each one missing in order, then runs the job (or
    // queues it).
    void checkInputsAndRun(bool queue = false);
    bool confirmOutput();
    // Runs a setup as it stands (the window's, or a job's own for "Retry"), or queues it.
    void runSetup(const MuxSetup& setup, bool fromWindow, bool queue = false);
    void clearInputsWhenAsked();
    // "Retry" of a job's window: its setup again, in a new window.
    void retry(const MuxSetup& setup);

    Services& services_;
    JobHost& host_;
    SharedSetting& autoCloseWindow_;
    QList<QPointer<MuxJob>> jobs_;
    std::function<QStringList()> outputsInUse_;
};

} // namespace corvane

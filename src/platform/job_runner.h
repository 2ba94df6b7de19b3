#pragma once

#include "job/job_outcome.h"
#include "progress/line_splitter.h"
#include "progress/progress_tracker.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class QProcess;

namespace corvane {

class JobRegistry;

// One mux job's process, below any window: starts the tool with an argument vector,
// reads its merged output as it arrives, and reports lines, stage steps, percentages
// and finally how the job ended. Stopping and the end of this object go through the
// one policy for ending a process tree (ask, grace, force). The registry knows the
// process for as long as it runs, so the program's exit can end it.
class JobRunner : public QObject {
    Q_OBJECT
  public:
    JobRunner(QString program, QStringList arguments, int totalSegments, JobRegistry& registry,
              QObject* parent = nullptr);
    // A process still running is ended with its tree, and waited for (bounded).
    ~JobRunner() override;

    void start();
    // Ends the process and its tree; finished() reports JobEnd::Stopped once it has.
    void stop();

    // Until finished() has been emitted.
    bool running() const { return !finished_; }
    qint64 processId() const;

  signals:
    // Lines of the tool's output in order, as they are read.
    void linesRead(const QStringList& lines);
    // A step text taken from a line (each one, in order).
    void stepChanged(const QString& text);
    void percentChanged(int percent);
    // The share of the whole mux done, 0 to 1, after each percentage.
    void fractionChanged(double fraction);
    // Once, after the last linesRead: how the job ended.
    void finished(const JobOutcome& outcome);

  private:
    void readOutput();
    void takeLines(const QStringList& lines);
    void onFinished(int exitCode, int status);
    void onError(int error);
    void finishWhenDrained();
    void removeLeftTemporaryOutput();

    QString program_;
    QStringList arguments_;
    JobRegistry& registry_;
    QProcess* process_ = nullptr;
    LineSplitter splitter_;
    ProgressTracker tracker_;
    QTimer readTimer_;
    std::optional<JobOutcome> exit_; // how the process ended, once it has
    // The named temporary output the tool announced, where it could not write one
    // without a name; removed when the tool ends without finishing it.
    QString temporaryOutput_;
    bool cleanExit_ = false;
    bool stopping_ = false;
    bool finished_ = false;
};

} // namespace corvane

#pragma once

#include "check/output_check.h"
#include "job/job_outcome.h"
#include "progress/line_splitter.h"
#include "progress/progress_tracker.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class QProcess;

namespace corvane {

class JobRegistry;

// One run of a job, below any window: starts the tool with an argument vector, reads
// its merged output as it arrives, reports lines, stage steps and percentages, reads a
// completed output back against what was asked, and decides how the job ended: the
// one place a job's outcome is decided. Stopping and the end of this object go through
// the one policy for ending a process tree (ask, grace, force). The registry knows the
// process for as long as it runs, so the program's exit can end it.
class JobRunner : public QObject {
    Q_OBJECT
  public:
    JobRunner(QString program, QStringList arguments, int totalSegments, JobRegistry& registry,
              QObject* parent = nullptr);
    // A process still running is ended with its tree, and waited for (bounded).
    ~JobRunner() override;

    // What the output should hold: read back once the tool completed, and a difference
    // makes the job one completed with warnings. Set before start().
    void checkOutputAgainst(const OutputExpectation& expected) { expected_ = expected; }
    // What each stage the tool reports costs (see progressStageWeights), for the share
    // done that fractionChanged tells; without, every stage counts alike. Set before start().
    void setStageWeights(std::vector<double> weights) {
        tracker_ = ProgressTracker(tracker_.totalSegments(), std::move(weights));
    }

    void start();
    // The user stopped the job: finished() reports JobState::Stopped at once, and the
    // process and its tree end (processEnded() once they have).
    void stop();

    // Until finished() has been emitted.
    bool running() const { return !decided_; }
    // Until the process has ended and its output has been read to the end.
    bool processRunning() const { return !finished_; }
    qint64 processId() const;

  signals:
    // Lines of the tool's output in order, as they are read.
    void linesRead(const QStringList& lines);
    // A step text taken from a line (each one, in order).
    void stepChanged(const QString& text);
    void percentChanged(int percent);
    // The share of the whole mux done, 0 to 1, after each percentage.
    void fractionChanged(double fraction);
    // A completed output has been read back (before finished()).
    void outputChecked(const OutputCheckResult& result);
    // Once: how the job ended. After the last linesRead, except for a stopped job,
    // which is told at once.
    void finished(const JobOutcome& outcome);
    // The process has ended and all it wrote has been read.
    void processEnded();

  private:
    void readOutput();
    void takeLines(const QStringList& lines);
    void onFinished(int exitCode, int status);
    void onError(int error);
    void finishWhenDrained();
    void removeLeftTemporaryOutput();
    void onOutputChecked();
    void decide(const JobOutcome& outcome);

    QString program_;
    QStringList arguments_;
    JobRegistry& registry_;
    QProcess* process_ = nullptr;
    LineSplitter splitter_;
    ProgressTracker tracker_;
    QTimer readTimer_;
    std::optional<JobOutcome> exit_; // how the process ended, once it has
    QString toolError_;              // the tool's last "Error:" line, without the word
    // The named temporary output the tool announced, where it could not write one
    // without a name; removed when the tool ends without finishing it.
    QString temporaryOutput_;
    bool cleanExit_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    bool decided_ = false;
    std::optional<OutputExpectation> expected_;
    // The inputs as the muxer found them, read while it runs, for the check.
    QFuture<OutputExpectation> inputFacts_;
    QFutureWatcher<OutputCheckResult> checkWatcher_;
    QTimer checkLimit_; // how long the job waits for its check
};

} // namespace corvane

#pragma once

#include "check/output_check.h"
#include "job/job_outcome.h"
#include "mux/mux_setup.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"
#include "ui/job/progress_window.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <vector>

namespace corvane {

class JobRunner;

// One run of a job as the user sees it: its progress window, fed by the job's runner,
// which owns the process and decides how the run ended; this only shows it. Lines are
// shown in batches, so a tool that writes fast never freezes the window. The view
// deletes itself once its process has ended and its window is gone.
class MuxJob : public QObject {
    Q_OBJECT
  public:
    struct Command {
        QString program;
        QStringList arguments;
        QString windowTitle;
        int totalSegments = 2;
        // What each stage costs, for the share done and the time left; empty counts them alike.
        std::vector<double> stageWeights;
        // What the output should hold; read back once the tool has completed.
        std::optional<OutputExpectation> expectation;
        // A queued job starts with its window hidden; the Jobs window shows it on request.
        bool showWindow = true;
    };

    MuxJob(Services& services, SharedSetting& autoCloseWindow, Command command, QWidget* windowParent,
           QObject* parent = nullptr);
    ~MuxJob() override;

    // Opens the progress window and starts the tool.
    void start();

    // True until the run's outcome has been decided and shown.
    bool running() const { return !outcome_; }
    // The file the job writes; empty when unknown.
    QString output() const { return command_.expectation ? command_.expectation->output : QString(); }
    // The program is ending: stops the job if it runs and closes its window without
    // a question.
    void endWithProgram();
    // Set once the job has ended.
    std::optional<JobOutcome> outcome() const { return outcome_; }
    ProgressWindow* window() const { return window_; }
    // Shows the progress window and brings it to the front.
    void showWindow();
    // Asks "Are you sure you want to stop the mux?" over parent; on yes the job stops
    // and its window stays, showing how it ended.
    void askToStop(QWidget* parent);
    qint64 processId() const;

  signals:
    // Each step text the tool's output produced, in order (the window may show only
    // the last of a batch).
    void stepChanged(const QString& text);
    void ended(const JobOutcome& outcome);
    // The tool's process has ended; its output may still be being read back.
    void toolEnded();
    // The output of a completed job has been read back (before ended()).
    void outputChecked(const OutputCheckResult& result);
    // The user asked to run the job again, or to put its setup back into the main window.
    void retryRequested();
    void editSetupRequested();
    // The bar's percentage and the share of the whole mux done (0 to 1).
    void progressChanged(int percent, double fraction);

  private:
    void takeLines(const QStringList& lines);
    void flush();
    void onFinished(const JobOutcome& outcome);
    void endWhenShown();
    void end(const JobOutcome& outcome);
    void closeWhenAsked();
    void onCloseRequested();
    void stop();
    void closeWindow();
    void deleteWhenDone();
    bool autoCloseOn() const;

    Services& services_;
    SharedSetting& autoCloseWindow_;
    Command command_;
    QWidget* windowParent_;
    QPointer<ProgressWindow> window_;
    JobRunner* runner_ = nullptr;
    QStringList pending_;
    std::optional<QString> pendingStep_;
    std::optional<int> pendingPercent_;
    std::optional<double> pendingFraction_;
    QElapsedTimer sinceStart_;
    // Since the tool opened its first stage: the rate of progress is taken from then on,
    // as the opening of the inputs before it is not part of any stage.
    QElapsedTimer sinceFirstStage_;
    QTimer flushTimer_;
    std::optional<JobOutcome> outcome_;
    std::optional<JobOutcome> decided_; // as the runner decided it, shown once the lines are
    std::optional<OutputCheckResult> check_;
    bool processEnded_ = false;
    bool asking_ = false;
    bool closeAfterQuestion_ = false;
};

} // namespace corvane

#include "ui/job/mux_job.h"

#include "config/config_store.h"
#include "platform/job_runner.h"
#include "progress/remaining_time.h"
#include "ui/common/config_save_report.h"
#include "ui/common/dialogs.h"
#include "ui/job/progress_window.h"

#include <QFileInfo>

namespace corvane {

namespace {
// Lines are shown at most about sixty times a second; a tool writing thousands of
// lines a second then costs a few appends, not one per line.
constexpr int kFlushIntervalMs = 16;
// Laying out a line in the log costs a few microseconds: one append of at most this
// many lines keeps each turn of the event loop short. A tool that writes faster than
// the log can show is caught up with over the next turns.
constexpr qsizetype kMaxLinesPerFlush = 1000;
} // namespace

MuxJob::MuxJob(Services& services, SharedSetting& autoCloseWindow, Command command, QWidget* windowParent,
               QObject* parent)
    : QObject(parent), services_(services), autoCloseWindow_(autoCloseWindow), command_(std::move(command)),
      windowParent_(windowParent) {
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &MuxJob::flush);
}

MuxJob::~MuxJob() {
    // The runner, a child, ends a process still running with its tree.
    delete window_;
}

qint64 MuxJob::processId() const {
    return runner_ ? runner_->processId() : 0;
}

void MuxJob::start() {
    // The check button of every progress window shows the stored choice as it is now.
    autoCloseWindow_.setValue(
        services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey));

    window_ =
        new ProgressWindow(command_.windowTitle, command_.totalSegments, autoCloseWindow_, windowParent_);
    connect(window_, &ProgressWindow::closeRequested, this, &MuxJob::onCloseRequested, Qt::QueuedConnection);
    connect(window_, &ProgressWindow::autoCloseToggled, this, [this](const QString& value) {
        // A failed write leaves the choice in effect for this session, and says so.
        autoCloseWindow_.setValue(value);
        reportConfigSave(services_.config.saveAutoClose(value), services_.config, services_.dialogs, window_);
    });
    // The window stays with its log; a retry has a window of its own.
    connect(window_, &ProgressWindow::retryRequested, this, &MuxJob::retryRequested);
    connect(window_, &ProgressWindow::editSetupRequested, this, &MuxJob::editSetupRequested);
    connect(window_, &QObject::destroyed, this, [this] {
        window_ = nullptr;
        deleteWhenDone();
    });
    if (command_.showWindow)
        window_->show();

    sinceStart_.start();
    runner_ =
        new JobRunner(command_.program, command_.arguments, command_.totalSegments, services_.jobs, this);
    if (command_.expectation)
        runner_->checkOutputAgainst(*command_.expectation);
    runner_->setStageWeights(command_.stageWeights);
    connect(runner_, &JobRunner::linesRead, this, &MuxJob::takeLines);
    connect(runner_, &JobRunner::stepChanged, this, [this](const QString& text) {
        pendingStep_ = text;
        emit stepChanged(text);
    });
    connect(runner_, &JobRunner::percentChanged, this, [this](int percent) { pendingPercent_ = percent; });
    connect(runner_, &JobRunner::fractionChanged, this, [this](double fraction) {
        if (!sinceFirstStage_.isValid())
            sinceFirstStage_.start();
        pendingFraction_ = fraction;
    });
    connect(runner_, &JobRunner::outputChecked, this,
            [this](const OutputCheckResult& result) { check_ = result; });
    connect(runner_, &JobRunner::finished, this, &MuxJob::onFinished);
    connect(runner_, &JobRunner::processEnded, this, [this] {
        processEnded_ = true;
        emit toolEnded();
        deleteWhenDone();
    });
    runner_->start();
}

void MuxJob::takeLines(const QStringList& lines) {
    pending_ += lines;
    if (!flushTimer_.isActive())
        flushTimer_.start(kFlushIntervalMs);
}

void MuxJob::flush() {
    flushTimer_.stop();
    const qsizetype count = std::min(pending_.size(), kMaxLinesPerFlush);
    if (window_) {
        window_->appendLines(count == pending_.size() ? pending_ : pending_.mid(0, count));
        if (pendingStep_)
            window_->setStepText(*pendingStep_);
        if (pendingPercent_)
            window_->setPercent(*pendingPercent_);
        if (pendingFraction_) {
            window_->setOverallPercent(wholePercent(*pendingFraction_));
            const std::optional<qint64> left =
                RemainingTime::estimateMs(sinceFirstStage_.elapsed(), *pendingFraction_);
            window_->setRemainingText(left ? remainingText(*left) : QString());
        }
    }
    // Lists show the share of the whole job, which never goes back as a stage's would.
    if (pendingFraction_)
        emit progressChanged(wholePercent(*pendingFraction_), *pendingFraction_);
    pending_.remove(0, count);
    pendingStep_.reset();
    pendingPercent_.reset();
    pendingFraction_.reset();
    if (!pending_.isEmpty())
        flushTimer_.start(0);
    else
        endWhenShown();
}

void MuxJob::endWhenShown() {
    // The closing line comes after every line the tool wrote.
    if (decided_ && pending_.isEmpty() && !outcome_)
        end(*decided_);
}

void MuxJob::onFinished(const JobOutcome& outcome) {
    decided_ = outcome;
    // A stopped job says so at once; lines still on their way follow. Otherwise the
    // lines waiting for the next batch are shown first, and the job ends then.
    if (outcome.end == JobState::Stopped)
        end(outcome);
    else if (!flushTimer_.isActive())
        endWhenShown();
}

void MuxJob::end(const JobOutcome& outcome) {
    outcome_ = outcome;
    if (window_) {
        window_->showEnded();
        if (outcome.end != JobState::Stopped)
            window_->appendLines({outcome.logLine()});
        if (check_)
            window_->appendLines(check_->logLines());
        window_->setStepText(outcome.stepText());
    }
    if (check_)
        emit outputChecked(*check_);
    emit ended(outcome);
    // Only a job that completed as asked closes by itself: any other end stays on screen
    // with its cause whatever the auto-close choice says, and offers the job again
    // (nothing to retry when the tool completed) and its setup.
    if (outcome.end != JobState::Completed) {
        if (window_)
            window_->offerSetupActions(!outcome.completed(), true);
        return;
    }
    closeWhenAsked();
}

void MuxJob::closeWhenAsked() {
    if (!autoCloseOn())
        return;
    if (asking_)
        closeAfterQuestion_ = true; // the stop question still has the window as its parent
    else
        closeWindow();
}

void MuxJob::onCloseRequested() {
    if (outcome_) {
        if (!asking_)
            closeWindow();
        return;
    }
    if (asking_)
        return;
    asking_ = true;
    const QPointer<MuxJob> self(this);
    // The question runs an event loop of its own: output keeps being read and shown
    // meanwhile, and the job may end before the user answers.
    const bool yes = services_.dialogs.askYesNo(window_, QStringLiteral("Prompt"),
                                                QStringLiteral("Are you sure you want to stop the mux?"));
    if (!self)
        return;
    asking_ = false;
    if (yes) {
        if (!outcome_)
            stop();
        closeWindow();
    } else if (closeAfterQuestion_) {
        closeWindow();
    }
}

void MuxJob::showWindow() {
    if (!window_)
        return;
    window_->show();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
}

void MuxJob::askToStop(QWidget* parent) {
    if (outcome_ || asking_)
        return;
    asking_ = true;
    const QPointer<MuxJob> self(this);
    const bool yes = services_.dialogs.askYesNo(parent, QStringLiteral("Prompt"),
                                                QStringLiteral("Are you sure you want to stop the mux?"));
    if (!self)
        return;
    asking_ = false;
    if (yes && !outcome_)
        stop();
    if (closeAfterQuestion_)
        closeWindow();
}

void MuxJob::stop() {
    // The runner decides the stop at once (finished(), shown by onFinished) and ends
    // the process tree.
    runner_->stop();
}

void MuxJob::endWithProgram() {
    if (!outcome_)
        stop();
    closeWindow();
}

void MuxJob::closeWindow() {
    if (window_)
        window_->closeForGood();
}

void MuxJob::deleteWhenDone() {
    if (processEnded_ && !window_)
        deleteLater();
}

bool MuxJob::autoCloseOn() const {
    return services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey) ==
           QLatin1String("on");
}

} // namespace corvane

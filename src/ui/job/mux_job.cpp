#include "ui/job/mux_job.h"

#include "config/config_store.h"
#include "platform/job_registry.h"
#include "platform/process_tree.h"
#include "ui/common/dialogs.h"
#include "ui/job/progress_window.h"

#include <QFileInfo>

namespace corvane {

namespace {
// Output is taken in slices, so one turn of the event loop never spends long splitting
// lines however much the tool has written meanwhile.
constexpr qint64 kReadSlice = 256 * 1024;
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
      windowParent_(windowParent), tracker_(command_.totalSegments) {
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &MuxJob::flush);
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &MuxJob::readOutput);
    connect(&checkWatcher_, &QFutureWatcherBase::finished, this, &MuxJob::onOutputChecked);
}

MuxJob::~MuxJob() {
    if (process_ && !processDone_) {
        services_.jobs.remove(process_);
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            endProcessTree(process_->processId());
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    delete window_;
}

qint64 MuxJob::processId() const {
    return process_ ? process_->processId() : 0;
}

void MuxJob::start() {
    // The check button of every progress window shows the stored choice as it is now.
    autoCloseWindow_.setValue(
        services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey));

    window_ =
        new ProgressWindow(command_.windowTitle, command_.totalSegments, autoCloseWindow_, windowParent_);
    connect(window_, &ProgressWindow::closeRequested, this, &MuxJob::onCloseRequested, Qt::QueuedConnection);
    connect(window_, &ProgressWindow::autoCloseToggled, this, [this](const QString& value) {
        // Saving is cosmetic: a failed write leaves the choice in effect for this session.
        services_.config.saveAutoClose(value);
        autoCloseWindow_.setValue(value);
    });
    connect(window_, &QObject::destroyed, this, [this] {
        window_ = nullptr;
        deleteWhenDone();
    });
    window_->show();

    process_ = new QProcess(this);
    process_->setProgram(command_.program);
    process_->setArguments(command_.arguments);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    runInOwnProcessGroup(*process_);
    connect(process_, &QProcess::readyRead, this, &MuxJob::readOutput);
    connect(process_, &QProcess::finished, this, &MuxJob::onFinished);
    connect(process_, &QProcess::errorOccurred, this, &MuxJob::onError);
    services_.jobs.add(process_);
    process_->start(QIODevice::ReadOnly);
}

void MuxJob::readOutput() {
    if (!process_)
        return;
    if (process_->isOpen())
        takeLines(splitter_.feed(process_->read(kReadSlice)));
    if (process_->bytesAvailable() > 0) {
        if (!readTimer_.isActive())
            readTimer_.start();
    } else if (processDone_ && !outputDrained_) {
        takeLines(splitter_.finish());
        outputDrained_ = true;
        endWhenShown();
    }
}

void MuxJob::takeLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    for (const QString& line : lines) {
        const ProgressUpdate update = tracker_.onLine(line);
        if (update.stepLabel) {
            pendingStep_ = update.stepLabel;
            emit stepChanged(*update.stepLabel);
        }
        if (update.percent)
            pendingPercent_ = update.percent;
    }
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
    }
    pending_.remove(0, count);
    pendingStep_.reset();
    pendingPercent_.reset();
    if (!pending_.isEmpty())
        flushTimer_.start(0);
    else
        endWhenShown();
}

void MuxJob::endWhenShown() {
    // The closing line comes after every line the tool wrote.
    if (outputDrained_ && pending_.isEmpty() && !outcome_)
        end(*exit_);
}

void MuxJob::onFinished(int exitCode, QProcess::ExitStatus status) {
    if (processDone_)
        return;
    processDone_ = true;
    services_.jobs.remove(process_);
    exit_ = judgeExit(toolDisplayName(command_.program), true, status, exitCode);
    // What the tool wrote last is still read in slices; the job ends once it is shown.
    readOutput();
    deleteWhenDone();
}

void MuxJob::onError(QProcess::ProcessError error) {
    // A crash or a read error is followed by finished(); only a failed start is not.
    if (error != QProcess::FailedToStart || processDone_)
        return;
    processDone_ = true;
    services_.jobs.remove(process_);
    exit_ = judgeExit(toolDisplayName(command_.program), false, QProcess::NormalExit, -1,
                      process_->errorString());
    readOutput();
    deleteWhenDone();
}

void MuxJob::end(const JobOutcome& outcome) {
    outcome_ = outcome;
    if (window_) {
        window_->appendLines({outcome.logLine()});
        window_->setStepText(outcome.stepText());
    }
    emit ended(outcome);
    // Only a job that completed closes by itself: a failure stays on screen with its
    // cause whatever the auto-close choice says.
    if (outcome.end != JobEnd::Completed)
        return;
    if (!startOutputCheck())
        closeWhenAsked();
}

// Reads the finished output back off the UI thread; the window waits for the verdict
// before it may close by itself.
bool MuxJob::startOutputCheck() {
    if (!command_.expectation || !QFileInfo(command_.expectation->output).isFile())
        return false;
    checkingOutput_ = true;
    checkWatcher_.setFuture(checkOutputInBackground(*command_.expectation));
    return true;
}

void MuxJob::onOutputChecked() {
    checkingOutput_ = false;
    const OutputCheckResult result = checkWatcher_.result();
    if (window_) {
        window_->appendLines(result.logLines());
        if (!result.matches())
            window_->setStepText(QStringLiteral("Completed with warnings"));
    }
    emit outputChecked(result);
    // A file that differs from what was asked stays on screen whatever auto-close says.
    if (result.matches())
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

void MuxJob::stop() {
    outcome_ = JobOutcome{JobEnd::Stopped, {}};
    emit ended(*outcome_);
    if (process_ && process_->state() != QProcess::NotRunning) {
        // The tool and everything it started go together; the muxer's unfinished file
        // never reaches the output name.
        endProcessTree(process_->processId());
        process_->kill();
    }
}

void MuxJob::closeWindow() {
    if (window_)
        window_->closeForGood();
}

void MuxJob::deleteWhenDone() {
    if (processDone_ && !window_)
        deleteLater();
}

bool MuxJob::autoCloseOn() const {
    return services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey) ==
           QLatin1String("on");
}

} // namespace corvane

#include "platform/job_runner.h"

#include "platform/job_registry.h"
#include "platform/process_tree.h"

#include <QProcess>

namespace corvane {

namespace {
// Output is taken in slices, so one turn of the event loop never spends long splitting
// lines however much the tool has written meanwhile.
constexpr qint64 kReadSlice = 256 * 1024;
} // namespace

JobRunner::JobRunner(QString program, QStringList arguments, int totalSegments, JobRegistry& registry,
                     QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)), registry_(registry),
      tracker_(totalSegments) {
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &JobRunner::readOutput);
}

JobRunner::~JobRunner() {
    if (!process_)
        return;
    registry_.remove(process_);
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        // QProcess's own end would force the tool at once, before it could clean up.
        endProcessTreesAndWait({process_->processId()});
        process_->waitForFinished(kProcessEndGraceMs);
    }
}

qint64 JobRunner::processId() const {
    return process_ ? process_->processId() : 0;
}

void JobRunner::start() {
    process_ = new QProcess(this);
    process_->setProgram(program_);
    process_->setArguments(arguments_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    runInOwnProcessGroup(*process_);
    connect(process_, &QProcess::readyRead, this, &JobRunner::readOutput);
    connect(process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { onFinished(exitCode, status); });
    connect(process_, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { onError(error); });
    registry_.add(process_);
    process_->start(QIODevice::ReadOnly);
}

void JobRunner::stop() {
    if (finished_ || stopping_)
        return;
    stopping_ = true;
    if (process_ && process_->state() != QProcess::NotRunning)
        endProcessTree(process_->processId());
}

void JobRunner::readOutput() {
    if (!process_)
        return;
    if (process_->isOpen())
        takeLines(splitter_.feed(process_->read(kReadSlice)));
    if (process_->bytesAvailable() > 0) {
        if (!readTimer_.isActive())
            readTimer_.start();
    } else if (exit_) {
        takeLines(splitter_.finish());
        finishWhenDrained();
    }
}

void JobRunner::takeLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    for (const QString& line : lines) {
        const ProgressUpdate update = tracker_.onLine(line);
        if (update.stepLabel)
            emit stepChanged(*update.stepLabel);
        if (update.percent) {
            emit percentChanged(*update.percent);
            emit fractionChanged(tracker_.fraction());
        }
    }
    emit linesRead(lines);
}

void JobRunner::onFinished(int exitCode, int status) {
    if (exit_)
        return;
    registry_.remove(process_);
    exit_ = judgeExit(toolDisplayName(program_), true, QProcess::ExitStatus(status), exitCode);
    // What the tool wrote last is still read in slices; the job ends once it is read.
    readOutput();
}

void JobRunner::onError(int error) {
    // A crash or a read error is followed by finished(); only a failed start is not.
    if (error != QProcess::FailedToStart || exit_)
        return;
    registry_.remove(process_);
    exit_ = judgeExit(toolDisplayName(program_), false, QProcess::NormalExit, -1, process_->errorString());
    readOutput();
}

void JobRunner::finishWhenDrained() {
    if (finished_)
        return;
    finished_ = true;
    emit finished(stopping_ ? JobOutcome{JobEnd::Stopped, {}} : *exit_);
}

} // namespace corvane

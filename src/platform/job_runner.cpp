#include "platform/job_runner.h"

#include "check/input_facts.h"
#include "platform/demuxer_probe.h"
#include "platform/job_registry.h"
#include "platform/process_tree.h"
#include "util/detached_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace corvane {

namespace {
// Output is taken in slices, so one turn of the event loop never spends long splitting
// lines however much the tool has written meanwhile.
constexpr qint64 kReadSlice = 256 * 1024;

// The muxer names its temporary output first, in this form, when it has to give it a
// name while writing.
const QString kTemporaryOutputPrefix = QStringLiteral("Temporary output: ");

// The check of an output reads its index and a few samples: under a second even for a
// film. One that has not answered by then is held up by the disk or a share, and the
// job ends without it rather than never.
constexpr int kCheckLimitMs = 60000;

// Only a name the muxer makes for its temporary output (".<name>.part-XXXXXX") is ever
// removed, whatever the line says.
bool isTemporaryOutputName(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.part-[A-Za-z0-9]{6}$"));
    return pattern.match(QFileInfo(path).fileName()).hasMatch();
}
} // namespace

JobRunner::JobRunner(QString program, QStringList arguments, int totalSegments, JobRegistry& registry,
                     QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)), registry_(registry),
      tracker_(totalSegments) {
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &JobRunner::readOutput);
    connect(&checkWatcher_, &QFutureWatcherBase::finished, this, &JobRunner::onOutputChecked);
    checkLimit_.setSingleShot(true);
    checkLimit_.setInterval(kCheckLimitMs);
    connect(&checkLimit_, &QTimer::timeout, this, [this] {
        if (decided_)
            return;
        OutputCheckResult late;
        late.differences.append(
            QStringLiteral("the output could not be read back within %1 s").arg(kCheckLimitMs / 1000));
        emit outputChecked(late);
        decide(withOutputWarnings(*exit_, late.differences));
    });
}

JobRunner::~JobRunner() {
    if (!process_)
        return;
    registry_.remove(process_);
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        // QProcess's own end would force the tool at once, before it could clean up.
        registry_.processTrees().endAndWait({process_->processId()});
        process_->waitForFinished(kProcessEndGraceMs);
    }
}

qint64 JobRunner::processId() const {
    return process_ ? process_->processId() : 0;
}

void JobRunner::start() {
    if (expected_)
        inputFacts_ = readInputFactsInBackground(*expected_);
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
    // A tool that has ended is past stopping: its output is being read back.
    if (decided_ || stopping_ || finished_ || exit_)
        return;
    stopping_ = true;
    // The user's word decides at once; the tool and everything it started go together,
    // after a moment to clean up: the muxer's unfinished file never reaches the output
    // name, nor stays beside it.
    decide(JobOutcome{JobState::Stopped, {}, {}});
    if (process_ && process_->state() != QProcess::NotRunning)
        registry_.processTrees().end(process_->processId());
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
        if (temporaryOutput_.isEmpty() && line.startsWith(kTemporaryOutputPrefix))
            temporaryOutput_ = line.mid(kTemporaryOutputPrefix.size());
        if (const std::optional<QString> error = toolErrorText(line))
            toolError_ = *error;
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
    exit_ = judgeExit(toolDisplayName(program_),
                      ToolExit{true, QProcess::ExitStatus(status) == QProcess::CrashExit, exitCode, {}});
    cleanExit_ = QProcess::ExitStatus(status) == QProcess::NormalExit && exitCode == 0;
    // What the tool wrote last is still read in slices; the job ends once it is read.
    readOutput();
}

void JobRunner::onError(int error) {
    // A crash or a read error is followed by finished(); only a failed start is not.
    if (error != QProcess::FailedToStart || exit_)
        return;
    registry_.remove(process_);
    exit_ = judgeExit(toolDisplayName(program_), ToolExit{false, false, -1, process_->errorString()});
    readOutput();
}

void JobRunner::removeLeftTemporaryOutput() {
    if (temporaryOutput_.isEmpty() || !isTemporaryOutputName(temporaryOutput_))
        return;
    QString path = temporaryOutput_;
    if (QFileInfo(path).isRelative() && !process_->workingDirectory().isEmpty())
        path = QDir(process_->workingDirectory()).filePath(path);
    QFile::remove(path);
}

void JobRunner::finishWhenDrained() {
    if (finished_)
        return;
    finished_ = true;
    // A tool that ended by a signal it could not catch (SIGKILL, a crash) left its
    // temporary output behind; its output, now read to the end, names it.
    if (!cleanExit_)
        removeLeftTemporaryOutput();
    emit processEnded();
    if (decided_)
        return;
    // A completed output is read back before the job is called completed.
    if (exit_->completed() && expected_ && QFileInfo(expected_->output).isFile()) {
        // On a thread of its own, not the pool's: a reading held up by a stalled disk
        // must not keep the pool (and the program's end) waiting.
        checkWatcher_.setFuture(runDetachedForResult([facts = inputFacts_, asked = *expected_]() mutable {
            facts.waitForFinished();
            return checkOutput(facts.resultCount() > 0 ? facts.result() : asked, demuxerOpenFault);
        }));
        checkLimit_.start();
        return;
    }
    // Read to the end, the output holds the tool's own word on why it failed.
    decide(withToolError(*exit_, toolError_));
}

void JobRunner::onOutputChecked() {
    if (decided_)
        return;
    checkLimit_.stop();
    const OutputCheckResult result = checkWatcher_.result();
    emit outputChecked(result);
    // An output players cannot play is no completed job, whatever the tool said.
    if (!result.playable())
        decide(JobOutcome{JobState::Failed, result.failures.join(QStringLiteral("; ")), {}});
    else
        decide(withOutputWarnings(*exit_, result.differences));
}

void JobRunner::decide(const JobOutcome& outcome) {
    if (decided_)
        return;
    decided_ = true;
    emit finished(outcome);
}

} // namespace corvane

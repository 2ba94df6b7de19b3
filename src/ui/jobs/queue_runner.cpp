#include "ui/jobs/queue_runner.h"

#include "check/setup_expectation.h"
#include "config/config_store.h"
#include "job/start_rules.h"
#include "mux/mux_command.h"
#include "platform/desktop_notifier.h"
#include "platform/working_folder.h"
#include "queue/job_notice.h"
#include "queue/queue_file.h"
#include "ui/common/dialogs.h"
#include "ui/job/mux_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace corvane {

QueueRunner::QueueRunner(Services& services, SharedSetting& autoCloseWindow, Notifier& notifier,
                         std::function<QString()> mp4boxPath, QWidget* windowParent, QString queueFile,
                         QObject* parent)
    : QObject(parent), services_(services), autoCloseWindow_(autoCloseWindow), notifier_(notifier),
      mp4boxPath_(std::move(mp4boxPath)), windowParent_(windowParent), queueFile_(std::move(queueFile)) {
    if (!queueFile_.isEmpty())
        keeper_ = std::make_unique<queue_file::Keeper>(queueFile_);
    connect(&queue_, &JobQueue::startRequested, this, &QueueRunner::startInTurn);
    connect(&queue_, &JobQueue::listChanged, this, &QueueRunner::saveWaiting);
    connect(&queue_, &JobQueue::jobChanged, this, &QueueRunner::saveWaiting);
    connect(&queue_, &JobQueue::drained, this, [this](const QueueSummary& summary) {
        const JobNotice notice = noticeForQueue(summary);
        notifier_.notify(notice.summary, notice.body);
    });
}

QueueRunner::~QueueRunner() = default;

int QueueRunner::enqueue(Job job) {
    return queue_.enqueue(std::move(job));
}

int QueueRunner::enqueue(const MuxSetup& setup) {
    return queue_.enqueue(Job::form(mp4boxPath_(), setup));
}

int QueueRunner::startNow(Job job) {
    const int id = queue_.addStarted(std::move(job));
    launch(*queue_.job(id), true);
    return id;
}

MuxJob* QueueRunner::muxJob(int id) const {
    return jobs_.value(id);
}

void QueueRunner::showProgress(int id) {
    if (MuxJob* job = muxJob(id))
        job->showWindow();
}

void QueueRunner::stop(int id, QWidget* parent) {
    if (MuxJob* job = muxJob(id))
        job->askToStop(parent);
}

bool QueueRunner::retry(int id, QWidget* parent) {
    const Job* job = queue_.job(id);
    if (!job || !hasEnded(job->state) || ending_)
        return false;
    const StartVerdict verdict = judgeStart(*job, queue_.outputsInUse(id));
    if (verdict.refusal) {
        services_.dialogs.error(parent, QStringLiteral("Error!"), *verdict.refusal);
        return false;
    }
    // The failed run may have left nothing, or the user may have made a file of that
    // name since: an existing output is replaced only when the user says so.
    const QString output = job->outputPath();
    if (verdict.replacesFile && !askToOverwrite(services_.dialogs, parent, output))
        return false;
    // The question runs an event loop: the job may have gone meanwhile, or another job
    // started on the output.
    if (verdict.replacesFile) {
        if (const std::optional<QString> why = judgeStart(output, queue_.outputsInUse(id)).refusal) {
            services_.dialogs.error(parent, QStringLiteral("Error!"), *why);
            return false;
        }
    }
    if (!queue_.retry(id, verdict.replacesFile))
        return false;
    launch(*queue_.job(id), true); // looked up again: the list may have grown meanwhile
    return true;
}

void QueueRunner::editSetup(int id) {
    if (const Job* job = queue_.job(id); job && editSetup_)
        editSetup_(job->setup);
}

void QueueRunner::startInTurn(int id) {
    if (ending_)
        return;
    const Job* job = queue_.job(id);
    if (!job)
        return;
    // The rules again, now that the job is about to write: since it was queued, another
    // job may have started on its output, a file may have appeared there or its folder
    // may have gone. Nobody is asked: a job that may not start fails with the reason,
    // and Retry asks what "Start Job" would.
    std::optional<QString> cause;
    if (!job->command.ok())
        cause = QStringLiteral("the %1 input cannot be used").arg(failureName(job->command.failures.front()));
    else if (!job->setup.output)
        cause = QStringLiteral("no output");
    else
        cause = refusalAtTurn(*job, queue_.outputsInUse(id, true));
    if (cause) {
        // Not from inside the queue's own start loop: the next job starts afterwards.
        QTimer::singleShot(0, this, [this, id, cause] { finish(id, JobState::Failed, *cause); });
        return;
    }
    launch(*job, false);
}

void QueueRunner::launch(const Job& job, bool showWindow) {
    const int id = job.id;
    MuxJob::Command run;
    run.program = job.command.program;
    run.arguments = job.command.arguments;
    run.windowTitle = job.setup.videoInput ? QFileInfo(*job.setup.videoInput).completeBaseName() : QString();
    run.totalSegments = totalProgressSegments(job.setup);
    run.stageWeights = progressStageWeights(job.setup);
    run.expectation = expectationOf(job.setup);
    run.showWindow = showWindow;
    auto* muxJob = new MuxJob(services_, autoCloseWindow_, std::move(run), windowParent_, this);
    jobs_.insert(id, muxJob);
    connect(muxJob, &MuxJob::progressChanged, this,
            [this, id](int percent, double fraction) { queue_.setProgress(id, percent, fraction); });
    connect(muxJob, &MuxJob::outputChecked, this,
            [this, id](const OutputCheckResult& result) { queue_.setSummary(id, result.findingsText()); });
    connect(muxJob, &MuxJob::ended, this,
            [this, id](const JobOutcome& outcome) { finish(id, outcome.end, outcome.cause); });
    // The next job's tool starts while this one's output is read back.
    connect(muxJob, &MuxJob::toolEnded, this, [this, id] { queue_.setToolEnded(id); });
    connect(muxJob, &MuxJob::retryRequested, this, [this, id, muxJob] { retry(id, muxJob->window()); });
    connect(muxJob, &MuxJob::editSetupRequested, this, [this, id] { editSetup(id); });
    muxJob->start();
    emit jobStarted(muxJob);
}

void QueueRunner::finish(int id, JobState state, const QString& cause) {
    const Job* entry = queue_.job(id);
    if (!entry || entry->state != JobState::Running)
        return;
    // Seen before the queue moves on: a job ending lets the next one start at once.
    notifyIfOutOfSight(*entry, state, cause);
    queue_.setEnded(id, state, cause);
    emit jobEnded(id);
}

void QueueRunner::clearEnded() {
    QList<int> open;
    for (auto it = jobs_.cbegin(); it != jobs_.cend(); ++it)
        if (it.value() && it.value()->window())
            open << it.key();
    queue_.clearEnded(open);
}

void QueueRunner::notifyIfOutOfSight(const Job& entry, JobState state, const QString& cause) {
    MuxJob* job = muxJob(entry.id);
    ProgressWindow* window = job ? job->window() : nullptr;
    // A window that closes by itself at the end is as good as closed.
    const bool autoCloses = state == JobState::Completed &&
                            services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey) ==
                                QLatin1String("on");
    const bool inSight = window && window->isVisible() && !window->isMinimized() && !autoCloses;
    if (inSight || ending_)
        return;
    Job ended = entry;
    ended.state = state;
    ended.cause = cause;
    const JobNotice notice = noticeForJob(ended);
    notifier_.notify(notice.summary, notice.body);
}

void QueueRunner::offerSavedQueue(QWidget* parent) {
    if (!keeper_)
        return;
    queue_file::ReadResult saved = keeper_->read();
    if (saved.problem) {
        services_.dialogs.error(
            parent, QStringLiteral("Error"),
            saved.setAsidePath.isEmpty()
                ? QStringLiteral("The queued jobs of the last session in %1 cannot be used: %2.\n\nThe "
                                 "file is left as it is; no queue is kept this session.")
                      .arg(QDir::toNativeSeparators(queueFile_), *saved.problem)
                : QStringLiteral("The queued jobs of the last session in %1 cannot be used: %2.\n\nThe "
                                 "file was kept as %3.")
                      .arg(QDir::toNativeSeparators(queueFile_), *saved.problem,
                           QDir::toNativeSeparators(saved.setAsidePath)));
        return;
    }
    if (!saved.refusedJobs.empty()) {
        // Each unusable job is named; the others are still offered.
        QStringList refused;
        for (const queue_file::RefusedJob& job : saved.refusedJobs)
            refused << QStringLiteral("job %1: %2").arg(job.number).arg(job.reason);
        services_.dialogs.error(
            parent, QStringLiteral("Error"),
            QStringLiteral("Some queued jobs of the last session in %1 cannot be used:\n%2\n\n%3")
                .arg(QDir::toNativeSeparators(queueFile_), refused.join(QLatin1Char('\n')),
                     saved.setAsidePath.isEmpty() ? QStringLiteral("The file is left as it is.")
                                                  : QStringLiteral("The whole file was kept as %1.")
                                                        .arg(QDir::toNativeSeparators(saved.setAsidePath))));
    }
    if (saved.jobs.empty())
        return;
    const int count = static_cast<int>(saved.jobs.size());
    // Each job's output, so the user knows what a yes would write.
    std::vector<Job> jobs;
    QStringList outputs;
    for (MuxSetup& setup : saved.jobs) {
        jobs.push_back(Job::form(mp4boxPath_(), std::move(setup)));
        const QString output = jobs.back().outputPath();
        outputs << (output.isEmpty() ? QStringLiteral("(no output)") : QDir::toNativeSeparators(output));
    }
    const bool resume =
        services_.dialogs.askYesNo(parent, QStringLiteral("Jobs"),
                                   QStringLiteral("Resume %1 queued %2?\n\n%3")
                                       .arg(count)
                                       .arg(count == 1 ? QStringLiteral("job") : QStringLiteral("jobs"),
                                            outputs.join(QLatin1Char('\n'))));
    if (!resume) {
        keeper_->save({});
        // Chapters those jobs had imported into the program's folder have no reader left.
        std::vector<MuxSetup> setups;
        for (const Job& job : jobs)
            setups.push_back(job.setup);
        for (const QString& file : chapterFilesIn(setups, workingFolder().chaptersFolder()))
            QFile::remove(file);
        return;
    }
    // Nothing starts while the user is asked about the rest: the rules see every job
    // taken up before, started or not.
    const bool wasHeld = queue_.held();
    queue_.hold(true);
    QStringList notRun;
    for (Job& job : jobs) {
        const QString output = job.outputPath();
        const StartVerdict verdict = judgeStart(job, queue_.outputsInUse());
        std::optional<QString> why = verdict.refusal;
        if (!why && verdict.replacesFile) {
            if (askToOverwrite(services_.dialogs, parent, output))
                job.replaceAgreed = true;
            else
                why = QStringLiteral("you chose not to replace it.");
        }
        if (why) {
            notRun << QStringLiteral("%1: %2").arg(
                output.isEmpty() ? QStringLiteral("(no output)") : QDir::toNativeSeparators(output), *why);
            queue_.addNotRun(std::move(job), QStringLiteral("Not run: ") + *why);
        } else {
            queue_.enqueue(std::move(job));
        }
    }
    if (!notRun.isEmpty())
        services_.dialogs.information(
            parent, QStringLiteral("Jobs"),
            QStringLiteral("%1 of the queued jobs %2 not run:\n\n%3\n\nThe Jobs window keeps %4 with Retry "
                           "and Edit Setup.")
                .arg(notRun.size())
                .arg(notRun.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                     notRun.join(QLatin1Char('\n')),
                     notRun.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    queue_.hold(wasHeld);
}

void QueueRunner::endWithProgram() {
    // Held first: a job that ends now must not start the next one.
    ending_ = true;
    queue_.hold(true);
    for (const QPointer<MuxJob>& job : jobs_)
        if (job)
            job->endWithProgram();
}

void QueueRunner::saveWaiting() {
    if (!keeper_)
        return;
    QList<int> ids;
    std::vector<MuxSetup> setups;
    for (const Job* job : queue_.queuedJobs()) {
        ids << job->id;
        setups.push_back(job->setup);
    }
    if (ids == savedIds_)
        return;
    // A write that fails is tried again with the next change; the queue itself goes on,
    // and the user hears once that its waiting jobs would not outlive the program.
    const std::optional<QString> problem = keeper_->save(setups);
    if (!problem) {
        savedIds_ = ids;
        return;
    }
    services_.dialogs.error(windowParent_, QStringLiteral("Error"), *problem);
}

} // namespace corvane

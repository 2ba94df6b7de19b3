#include "ui/jobs/queue_runner.h"

#include "check/setup_expectation.h"
#include "config/config_store.h"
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
    connect(&queue_, &JobQueue::startRequested, this, &QueueRunner::start);
    connect(&queue_, &JobQueue::listChanged, this, &QueueRunner::saveWaiting);
    connect(&queue_, &JobQueue::jobChanged, this, &QueueRunner::saveWaiting);
    connect(&queue_, &JobQueue::drained, this, [this](const QueueSummary& summary) {
        const JobNotice notice = noticeForQueue(summary);
        notifier_.notify(notice.summary, notice.body);
    });
}

QueueRunner::~QueueRunner() = default;

int QueueRunner::enqueue(const MuxSetup& setup) {
    return queue_.enqueue(setup);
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

void QueueRunner::follow(MuxJob* job, const MuxSetup& setup) {
    const int id = queue_.addStarted(setup);
    jobs_.insert(id, job);
    connect(job, &MuxJob::progressChanged, this,
            [this, id](int percent, double fraction) { queue_.setProgress(id, percent, fraction); });
    connect(job, &MuxJob::ended, this, [this, id, job] { onEnded(id, job); });
}

void QueueRunner::start(int id) {
    if (ending_)
        return;
    const QueueJob* queued = queue_.job(id);
    if (!queued)
        return;
    const MuxSetup setup = queued->setup;
    const MuxCommand command = MuxCommand::form(mp4boxPath_(), setup);
    if (!command.ok() || !setup.output) {
        // The inputs were checked when the job was queued; one formed no command now.
        const QString cause =
            command.ok()
                ? QStringLiteral("no output")
                : QStringLiteral("the %1 input cannot be used").arg(failureName(command.failures.front()));
        // Not from inside the queue's own start loop: the next job starts afterwards.
        QTimer::singleShot(0, this, [this, id, cause] { finish(id, JobState::Failed, cause); });
        return;
    }
    MuxJob::Command job;
    job.program = command.program;
    job.arguments = command.arguments;
    job.windowTitle = setup.videoInput ? QFileInfo(*setup.videoInput).completeBaseName() : QString();
    job.totalSegments = totalProgressSegments(setup);
    job.expectation = expectationOf(setup);
    job.showWindow = false;
    auto* muxJob = new MuxJob(services_, autoCloseWindow_, std::move(job), windowParent_, this);
    jobs_.insert(id, muxJob);
    connect(muxJob, &MuxJob::progressChanged, this,
            [this, id](int percent, double fraction) { queue_.setProgress(id, percent, fraction); });
    connect(muxJob, &MuxJob::ended, this, [this, id, muxJob] { onEnded(id, muxJob); });
    muxJob->start();
}

void QueueRunner::onEnded(int id, MuxJob* job) {
    const std::optional<JobOutcome> outcome = job->outcome();
    if (!outcome)
        return;
    if (outcome->end == JobEnd::Failed) {
        finish(id, JobState::Failed, outcome->cause);
        return;
    }
    if (outcome->end == JobEnd::Stopped) {
        finish(id, JobState::Stopped, {});
        return;
    }
    // A completed job is read back first when it can be; its state waits for the verdict.
    const QPointer<MuxJob> watched(job);
    connect(job, &MuxJob::outputChecked, this, [this, id](const OutputCheckResult& result) {
        queue_.setSummary(id, result.matches() ? result.summary : result.differences.value(0));
        finish(id, result.matches() ? JobState::Completed : JobState::CompletedWithWarnings, {});
    });
    QTimer::singleShot(0, this, [this, id, watched] {
        if (!watched || !watched->running()) {
            const QueueJob* entry = queue_.job(id);
            if (entry && entry->state == JobState::Running)
                finish(id, JobState::Completed, {});
        }
    });
}

void QueueRunner::finish(int id, JobState state, const QString& cause) {
    const QueueJob* entry = queue_.job(id);
    if (!entry || entry->state != JobState::Running)
        return;
    // Seen before the queue moves on: a job ending lets the next one start at once.
    notifyIfOutOfSight(id, state, cause);
    queue_.setEnded(id, state, cause);
}

void QueueRunner::notifyIfOutOfSight(int id, JobState state, const QString& cause) {
    const QueueJob* entry = queue_.job(id);
    MuxJob* job = muxJob(id);
    ProgressWindow* window = job ? job->window() : nullptr;
    // A window that closes by itself at the end is as good as closed.
    const bool autoCloses = state == JobState::Completed &&
                            services_.config.value(config_keys::kAutoCloseSection, config_keys::kOptionKey) ==
                                QLatin1String("on");
    const bool inSight = window && window->isVisible() && !window->isMinimized() && !autoCloses;
    if (inSight || !entry || ending_)
        return;
    QueueJob ended = *entry;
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
    const bool resume =
        services_.dialogs.askYesNo(parent, QStringLiteral("Jobs"),
                                   QStringLiteral("Resume %1 queued %2?")
                                       .arg(count)
                                       .arg(count == 1 ? QStringLiteral("job") : QStringLiteral("jobs")));
    if (!resume) {
        keeper_->save({});
        // Chapters those jobs had imported into the program's folder have no reader left.
        for (const QString& file : chapterFilesIn(saved.jobs, workingFolder().chaptersFolder()))
            QFile::remove(file);
        return;
    }
    for (MuxSetup& setup : saved.jobs)
        queue_.enqueue(std::move(setup));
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
    for (const QueueJob* job : queue_.queuedJobs()) {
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

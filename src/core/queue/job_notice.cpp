#include "queue/job_notice.h"

#include <QFileInfo>

namespace corvane {

JobNotice noticeForJob(const Job& job) {
    const QString outputName = QFileInfo(job.outputPath()).fileName();
    switch (job.state) {
    case JobState::Completed:
        return {QStringLiteral("Completed: ") + outputName, job.summary};
    case JobState::CompletedWithWarnings:
        return {QStringLiteral("Completed with warnings: ") + outputName, job.summary};
    case JobState::Failed:
        return {QStringLiteral("Failed: ") + (job.cause.isEmpty() ? outputName : job.cause), outputName};
    case JobState::Stopped:
        return {QStringLiteral("Stopped"), outputName};
    case JobState::Queued:
    case JobState::Running:
        break;
    }
    return {};
}

JobNotice noticeForQueue(const QueueSummary& summary) {
    return {QStringLiteral("Queue finished"), summary.text()};
}

} // namespace corvane

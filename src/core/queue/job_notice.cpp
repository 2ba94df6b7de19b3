/*
 * Turns an ended job into the words the user sees for it. jobEndWord builds the one-line verdict
 * from the state, the output's file name and any cause. noticeForJob pairs that verdict with a
 * body, and noticeForQueue gives the single notice for a queue that ran dry. Queued and running
 * jobs get empty text from both job functions.
 */
#include "queue/job_notice.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

QString jobEndWord(JobState state, const QString& outputPath, const QString& cause) {
    // Only the file name is kept, so "/out/Show S01E01.mp4" reads "Completed: Show S01E01.mp4".
    const QString outputName = QFileInfo(outputPath).fileName();
    switch (state) {
    case JobState::Completed:
        return QStringLiteral("Completed: ") + outputName;
    case JobState::CompletedWithWarnings:
        return QStringLiteral("Completed with warnings: ") + outputName;
    case JobState::Failed:
        return cause.isEmpty() ? QStringLiteral("Failed: ") + outputName
                               : QStringLiteral("Failed: %1 (%2)").arg(outputName, cause);
    case JobState::Stopped:
        return QStringLiteral("Stopped: ") + outputName;
    case JobState::Queued:
    case JobState::Running:
        break;
    }
    // Queued and Running break out of the switch to here, giving the empty string.
    return {};
}

JobNotice noticeForJob(const Job& job) {
    const QString word = jobEndWord(job.state, job.outputPath(), job.cause);
    // The folder is shown with the platform's separators, such as backslashes on Windows.
    const QString folder = QDir::toNativeSeparators(QFileInfo(job.outputPath()).absolutePath());
    switch (job.state) {
    case JobState::Completed:
    case JobState::CompletedWithWarnings:
        // A completed job with no output-check summary falls back to the folder it wrote to.
        return {word, job.summary.isEmpty() ? folder : job.summary};
    case JobState::Failed:
    case JobState::Stopped:
        return {word, folder};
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

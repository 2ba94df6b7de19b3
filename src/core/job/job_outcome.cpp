#include "job/job_outcome.h"

#include <QFileInfo>

namespace corvane {

QString JobOutcome::logLine() const {
    switch (end) {
    case JobState::Completed:
    case JobState::CompletedWithWarnings:
        return QStringLiteral("Job Completed!!");
    case JobState::Failed:
        return QStringLiteral("Job Failed!! (%1)").arg(cause);
    case JobState::Stopped:
        return QStringLiteral("Job Stopped");
    case JobState::Queued:
    case JobState::Running:
        break;
    }
    return {};
}

QString JobOutcome::stepText() const {
    switch (end) {
    case JobState::Completed:
        return QStringLiteral("Job Completed");
    case JobState::CompletedWithWarnings:
        return QStringLiteral("Completed with warnings");
    case JobState::Failed:
        return QStringLiteral("Job Failed");
    case JobState::Stopped:
        return QStringLiteral("Job Stopped");
    case JobState::Queued:
    case JobState::Running:
        break;
    }
    return {};
}

JobOutcome judgeExit(const QString& toolName, const ToolExit& exit) {
    if (!exit.started)
        return {JobState::Failed,
                QStringLiteral("%1 could not be started: %2").arg(toolName, exit.startError),
                {}};
    if (exit.crashed)
        return {JobState::Failed, QStringLiteral("%1 crashed").arg(toolName), {}};
    if (exit.exitCode != 0)
        return {
            JobState::Failed, QStringLiteral("%1 exited with code %2").arg(toolName).arg(exit.exitCode), {}};
    return {JobState::Completed, {}, {}};
}

JobOutcome withOutputWarnings(const JobOutcome& outcome, const QStringList& differences) {
    if (!outcome.completed())
        return outcome;
    JobOutcome checked = outcome;
    checked.end = differences.isEmpty() ? JobState::Completed : JobState::CompletedWithWarnings;
    checked.warnings = differences;
    return checked;
}

QString toolDisplayName(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    return name.isEmpty() ? QStringLiteral("MP4Box") : name;
}

} // namespace corvane

#include "job/job_outcome.h"

#include <QFileInfo>

namespace corvane {

QString JobOutcome::logLine() const {
    switch (end) {
    case JobEnd::Completed:
    case JobEnd::CompletedWithWarnings:
        return QStringLiteral("Job Completed!!");
    case JobEnd::Failed:
        return QStringLiteral("Job Failed!! (%1)").arg(cause);
    case JobEnd::Stopped:
        return QStringLiteral("Job Stopped");
    }
    return {};
}

QString JobOutcome::stepText() const {
    switch (end) {
    case JobEnd::Completed:
        return QStringLiteral("Job Completed");
    case JobEnd::CompletedWithWarnings:
        return QStringLiteral("Completed with warnings");
    case JobEnd::Failed:
        return QStringLiteral("Job Failed");
    case JobEnd::Stopped:
        return QStringLiteral("Job Stopped");
    }
    return {};
}

JobOutcome judgeExit(const QString& toolName, const ToolExit& exit) {
    if (!exit.started)
        return {
            JobEnd::Failed, QStringLiteral("%1 could not be started: %2").arg(toolName, exit.startError), {}};
    if (exit.crashed)
        return {JobEnd::Failed, QStringLiteral("%1 crashed").arg(toolName), {}};
    if (exit.exitCode != 0)
        return {
            JobEnd::Failed, QStringLiteral("%1 exited with code %2").arg(toolName).arg(exit.exitCode), {}};
    return {JobEnd::Completed, {}, {}};
}

JobOutcome withOutputWarnings(const JobOutcome& outcome, const QStringList& differences) {
    if (!outcome.completed())
        return outcome;
    JobOutcome checked = outcome;
    checked.end = differences.isEmpty() ? JobEnd::Completed : JobEnd::CompletedWithWarnings;
    checked.warnings = differences;
    return checked;
}

QString toolDisplayName(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    return name.isEmpty() ? QStringLiteral("MP4Box") : name;
}

} // namespace corvane

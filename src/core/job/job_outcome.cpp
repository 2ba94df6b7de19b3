/*
 * Turns the way a tool process ended into a JobOutcome and then refines it. judgeExit gives the
 * first verdict, and withToolError adds the tool's own "Error:" text, found by toolErrorText, to a
 * failure. withOutputWarnings turns a completion into one with or without warnings, and logLine
 * and stepText render the end state, giving empty text for Queued and Running.
 */
#include "job/job_outcome.h"

#include <QFileInfo>

namespace corvane {

// Both completed states log the same line, so warnings never show in the log's last line.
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

// Checks run in the order start, crash, exit code: a process that never started reports startError
// whatever its exitCode; e.g. "MP4Box" ending with code 1 gives "MP4Box exited with code 1".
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

std::optional<QString> toolErrorText(const QString& line) {
    static const QLatin1String kPrefix("Error:");
    if (!line.startsWith(kPrefix))
        return std::nullopt;
    // The prefix is case-sensitive and must open the line; e.g. "Error:  cannot read a.mp4 " gives
    // "cannot read a.mp4", while "Error:" alone gives nullopt.
    const QString text = line.mid(kPrefix.size()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

JobOutcome withToolError(const JobOutcome& outcome, const QString& errorText) {
    if (outcome.end != JobState::Failed || errorText.isEmpty())
        return outcome;
    JobOutcome told = outcome;
    told.cause = QStringLiteral("%1: %2").arg(outcome.cause, errorText);
    return told;
}

JobOutcome withOutputWarnings(const JobOutcome& outcome, const QStringList& differences) {
    if (!outcome.completed())
        return outcome;
    JobOutcome checked = outcome;
    // An empty list also turns a CompletedWithWarnings back into Completed and clears its
    // warnings.
    checked.end = differences.isEmpty() ? JobState::Completed : JobState::CompletedWithWarnings;
    checked.warnings = differences;
    return checked;
}

QString toolDisplayName(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    // An empty path, or one ending in a separator, has no file name and falls back to "MP4Box".
    return name.isEmpty() ? QStringLiteral("MP4Box") : name;
}

} // namespace corvane

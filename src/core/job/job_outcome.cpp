#include "job/job_outcome.h"

#include <QFileInfo>

namespace corvane {

QString JobOutcome::logLine() const {
    switch (end) {
    case JobEnd::Completed:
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
    case JobEnd::Failed:
        return QStringLiteral("Job Failed");
    case JobEnd::Stopped:
        return QStringLiteral("Job Stopped");
    }
    return {};
}

JobOutcome judgeExit(const QString& toolName, bool started, QProcess::ExitStatus status, int exitCode,
                     const QString& startError) {
    if (!started)
        return {JobEnd::Failed, QStringLiteral("%1 could not be started: %2").arg(toolName, startError)};
    if (status == QProcess::CrashExit)
        return {JobEnd::Failed, QStringLiteral("%1 crashed").arg(toolName)};
    if (exitCode != 0)
        return {JobEnd::Failed, QStringLiteral("%1 exited with code %2").arg(toolName).arg(exitCode)};
    return {JobEnd::Completed, {}};
}

QString toolDisplayName(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    return name.isEmpty() ? QStringLiteral("MP4Box") : name;
}

} // namespace corvane

#pragma once

#include <QProcess>
#include <QString>

namespace corvane {

// How a job ended. A job is reported as completed only when the tool ended normally
// with exit code 0; every other end names its cause.
enum class JobEnd { Completed, Failed, Stopped };

struct JobOutcome {
    JobEnd end = JobEnd::Completed;
    QString cause; // why it failed; empty otherwise

    // The line the log ends with: "Job Completed!!" or "Job Failed!! (<cause>)".
    QString logLine() const;
    // The step label's last text: "Job Completed", "Job Failed" or "Job Stopped".
    QString stepText() const;
};

// The outcome of a child that ran (or could not start). toolName is what the log calls
// the tool, e.g. "MP4Box"; startError is QProcess's text when it could not start.
JobOutcome judgeExit(const QString& toolName, bool started, QProcess::ExitStatus status, int exitCode,
                     const QString& startError = {});

// The name of the tool as a user knows it: the program's file name.
QString toolDisplayName(const QString& program);

} // namespace corvane

#pragma once

#include "job/job_state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// How a job ended: one of the ended states, with its cause or its warnings.
struct JobOutcome {
    JobState end = JobState::Completed;
    QString cause;        // why it failed; empty otherwise
    QStringList warnings; // what the output check found different; empty otherwise

    // The tool made the output (with or without warnings).
    bool completed() const { return end == JobState::Completed || end == JobState::CompletedWithWarnings; }
    // The line the log ends with: "Job Completed!!" or "Job Failed!! (<cause>)".
    QString logLine() const;
    // The step label's last text: "Job Completed", "Completed with warnings", "Job Failed"
    // or "Job Stopped".
    QString stepText() const;
};

// How a child process ended, as the platform reports it.
struct ToolExit {
    bool started = true;
    bool crashed = false;
    int exitCode = 0;
    QString startError; // why it could not start
};

// The outcome of a child that ran (or could not start). toolName is what the log calls
// the tool, e.g. "MP4Box".
JobOutcome judgeExit(const QString& toolName, const ToolExit& exit);

// The text of a line in which the tool says why it failed ("Error: cannot read ..."),
// without the word; nullopt for any other line.
std::optional<QString> toolErrorText(const QString& line);

// A failed outcome with the tool's own word on why: "MP4Box exited with code 1: cannot
// read ...". Any other outcome, or an empty text, stays as it is.
JobOutcome withToolError(const JobOutcome& outcome, const QString& errorText);

// A completed outcome with the differences its output check found: completed with
// warnings when there are any, completed otherwise.
JobOutcome withOutputWarnings(const JobOutcome& outcome, const QStringList& differences);

// The name of the tool as a user knows it: the program's file name.
QString toolDisplayName(const QString& program);

} // namespace corvane

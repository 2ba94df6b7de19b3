#pragma once

#include <QString>

namespace corvane {

// Where a job stands, from the moment it is queued to how it ended. A job completes
// only when the tool ended normally with exit code 0; it completes with warnings when
// its output was then read back and differs from what was asked. Every other end
// names its cause.
enum class JobState { Queued, Running, Completed, CompletedWithWarnings, Failed, Stopped };

// "Queued", "Running 42 %", "Completed", "Completed with warnings", "Failed", "Stopped".
QString jobStateText(JobState state, int percent);
bool hasEnded(JobState state);

} // namespace corvane

/*
 * Renders a JobState as status text and tells the ended states apart from Queued and Running.
 */
#include "job/job_state.h"

namespace corvane {

QString jobStateText(JobState state, int percent) {
    switch (state) {
    case JobState::Queued:
        return QStringLiteral("Queued");
    case JobState::Running:
        // percent is used only here; 42 gives "Running 42 %".
        return QStringLiteral("Running %1 %").arg(percent);
    case JobState::Completed:
        return QStringLiteral("Completed");
    case JobState::CompletedWithWarnings:
        return QStringLiteral("Completed with warnings");
    case JobState::Failed:
        return QStringLiteral("Failed");
    case JobState::Stopped:
        return QStringLiteral("Stopped");
    }
    return {};
}

// True for Completed, CompletedWithWarnings, Failed and Stopped.
bool hasEnded(JobState state) {
    return state != JobState::Queued && state != JobState::Running;
}

} // namespace corvane

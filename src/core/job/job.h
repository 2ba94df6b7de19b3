#pragma once

#include "job/job_state.h"
#include "mux/mux_command.h"
#include "mux/mux_setup.h"

#include <QString>
#include <optional>

namespace corvane {

// One mux job of this session, from the setup it was made from to how it ended. The
// command is formed once, when the job is made, and every run of the job (its first
// and each Retry) runs that same command. The queue holds the jobs; the runner starts
// one, watches its process and decides how it ended; the windows and the desktop's
// notices only show it.
struct Job {
    int id = 0;
    MuxSetup setup;     // the job's own copy; the main window may change meanwhile
    MuxCommand command; // formed from the setup when the job was made
    JobState state = JobState::Queued;
    // Started by the queue in its turn (counts toward the jobs at once), or at once by
    // "Start Job" or "Retry" (does not).
    bool queued = true;
    // The user said yes to replacing the output that was there when the job was made
    // (or last retried): without it, a job never starts over an existing file.
    bool replaceAgreed = false;
    // The tool has ended and its output is being read back: the job still runs, but
    // leaves its turn to the next one.
    bool toolEnded = false;
    int percent = 0;
    double fraction = 0.0; // of the whole mux, for the time remaining
    QString cause;         // why it failed
    QString summary;       // what the output check read back, once it has
    std::optional<qint64> startedMs;
    // When the first progress came: the time left is taken from the rate since then.
    std::optional<qint64> progressSinceMs;
    std::optional<qint64> endedMs;

    QString videoName() const; // the video's file name
    // The file the job writes: the command's output once formed.
    QString outputPath() const;

    // A job of this setup, its command formed with the tool path as the configuration
    // stores it. A command that could not be formed lists its failures.
    static Job form(const QString& toolPath, MuxSetup setup);
};

} // namespace corvane

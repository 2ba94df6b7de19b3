#pragma once

#include "queue/job_queue.h"

#include <QString>

namespace corvane {

// What the desktop is told when a job ends out of sight.
struct JobNotice {
    QString summary; // the job's end word, as the main window shows it
    QString body;
};

// The one line that says how an ended job went and what it wrote, the same in the
// main window and in the desktop's notice: "Completed: Show S01E01.mp4",
// "Completed with warnings: <name>", "Failed: <name> (<reason>)", "Stopped: <name>".
// Empty for a job that has not ended.
QString jobEndWord(JobState state, const QString& outputPath, const QString& cause);

// The notice of an ended job: its end word, then the output check's summary line (or
// its first difference, for warnings), why it failed, or where the output was to go.
JobNotice noticeForJob(const Job& job);
// The one notice when the queue has run dry.
JobNotice noticeForQueue(const QueueSummary& summary);

} // namespace corvane

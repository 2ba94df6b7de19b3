#pragma once

#include "queue/job_queue.h"

#include <QString>

namespace corvane {

// What the desktop is told when a job ends out of sight.
struct JobNotice {
    QString summary; // "Completed: Show S01E01.mp4", "Failed: <reason>", "Stopped"
    QString body;
};

// The notice of an ended job: its state, the output's file name, why it failed and
// the output check's summary line (or its first difference, for warnings).
JobNotice noticeForJob(const Job& job);
// The one notice when the queue has run dry.
JobNotice noticeForQueue(const QueueSummary& summary);

} // namespace corvane

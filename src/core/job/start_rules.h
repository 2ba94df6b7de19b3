#pragma once

#include "job/job.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// The rules every job is held to before it starts or joins the queue, wherever it comes
// from ("Start Job", "Add to Queue", the queue a former session left, a queued job's
// turn, "Retry"): a folder that is there and can be written, a name the folder takes,
// no other job writing or about to write the same file (names compared with every link
// resolved), and an existing output replaced only after the user's yes.
struct StartVerdict {
    // Why the job may not start, in a sentence naming its output; nullopt when it may.
    std::optional<QString> refusal;
    // The output is there already: the job replaces it only once the user agreed.
    bool replacesFile = false;

    bool allowed() const { return !refusal; }
};

// The verdict for a job writing `output`, beside jobs writing `outputsInUse`.
StartVerdict judgeStart(const QString& output, const QStringList& outputsInUse);

// The verdict for a job whose turn has come, with nobody there to ask: an output that
// is there now is replaced only when the user agreed to it for this job (when it was
// queued, restored or retried); otherwise the job does not start, and says why.
std::optional<QString> refusalAtTurn(const Job& job, const QStringList& outputsInUse);

} // namespace corvane

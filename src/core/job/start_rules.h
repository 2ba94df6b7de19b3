#pragma once

#include "job/job.h"
#include "job/volume_file_limit.h"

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

// The limit of the volume a folder is on (volumeFileLimit, or a test's own).
using VolumeLimitProbe = std::optional<VolumeFileLimit> (*)(const QString& folder);

// The verdict for a job, as judgeStart for its output, and also refused when its output
// would pass the largest file its volume takes (a FAT32 drive: 4 GiB), which the muxer
// would otherwise find out near the end of the run.
StartVerdict judgeStart(const Job& job, const QStringList& outputsInUse,
                        VolumeLimitProbe limitOf = volumeFileLimit);

// The bytes a job's output will take about: its input files' sizes together, each file
// once (the index and the boxes add little; tracks of a container left out make it an
// overestimate).
qint64 estimatedOutputBytes(const MuxSetup& setup);

// Why an output of about `estimatedBytes` cannot be written under `limit`; nullopt
// when it fits or the volume sets no limit.
std::optional<QString> sizeLimitRefusal(const QString& output, qint64 estimatedBytes,
                                        const std::optional<VolumeFileLimit>& limit);

// The verdict for a job whose turn has come, with nobody there to ask: an output that
// is there now is replaced only when the user agreed to it for this job (when it was
// queued, restored or retried); otherwise the job does not start, and says why.
std::optional<QString> refusalAtTurn(const Job& job, const QStringList& outputsInUse,
                                     VolumeLimitProbe limitOf = volumeFileLimit);

} // namespace corvane

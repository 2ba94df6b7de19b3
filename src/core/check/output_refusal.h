#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace corvane {

// Why a job must not start on this output, in a sentence that names it; nullopt when
// it may. Refused: a name longer than its folder's filesystem takes (found only after
// the whole mux otherwise), a folder that is missing or cannot be written, and an
// output another job of this program is writing or will write (`outputsInUse`, as
// given by whoever runs or queues the jobs): the later of two jobs to one name would
// silently replace the other's file.
std::optional<QString> outputRefusal(const QString& output, const QSet<QString>& outputsInUse);

// The form outputs are compared in: absolute and clean, the folder's links resolved, and
// an existing file's own link too.
QString outputKey(const QString& output);

} // namespace corvane

#pragma once

#include <QtGlobal>

namespace corvane::testing {

// True when no process with this identifier runs any more; one that has exited but
// has not been reaped yet counts as gone.
bool processGone(qint64 pid);

} // namespace corvane::testing

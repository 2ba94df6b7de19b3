#pragma once

#include <QList>
#include <QProcess>

namespace corvane {

// How long a process tree asked to end gets to clean up (a muxer removes its
// unfinished file) before whatever is left of it is forced to end.
inline constexpr int kProcessEndGraceMs = 1000;

// Prepares a child before it starts: it leads a process group of its own, so that the
// whole tree it starts can be ended together, and (Linux) it is asked to end when
// this program dies, so a tool never outlives the program that follows it.
void runInOwnProcessGroup(QProcess& process);

// The one way this program ends a process: ask the process and every descendant to
// end, give them kProcessEndGraceMs to clean up, then force what is left. Returns at
// once; the forced end follows from the event loop (or at once when there is none).
void endProcessTree(qint64 pid);

// The same policy for several trees, waited for: returns once every tree has ended,
// at most about kProcessEndGraceMs later. For the end of the program, when no event
// loop follows. Trees that endProcessTree is still ending are waited for too.
void endProcessTreesAndWait(const QList<qint64>& pids);

} // namespace corvane

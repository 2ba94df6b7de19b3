#pragma once

#include <QProcess>

namespace corvane {

// Makes the child the leader of a process group of its own (Linux), so that the
// whole tree it starts can be ended together.
void runInOwnProcessGroup(QProcess& process);

// Ends the process with the identifier and all its children, by force
// (a process group kill on Linux, taskkill /T /F on Windows).
void endProcessTree(qint64 pid);

} // namespace corvane

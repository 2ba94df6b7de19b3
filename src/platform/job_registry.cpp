#include "platform/job_registry.h"

namespace corvane {

void JobRegistry::add(QProcess* process) {
    processes_.removeAll(QPointer<QProcess>());
    if (process && !processes_.contains(process))
        processes_.append(process);
}

void JobRegistry::remove(QProcess* process) {
    processes_.removeAll(process);
    processes_.removeAll(QPointer<QProcess>());
}

int JobRegistry::runningCount() const {
    int running = 0;
    for (const QPointer<QProcess>& process : processes_) {
        if (process && process->state() != QProcess::NotRunning)
            ++running;
    }
    return running;
}

void JobRegistry::endAll() {
    QList<qint64> running;
    for (const QPointer<QProcess>& process : processes_)
        if (process && process->state() != QProcess::NotRunning)
            running.append(process->processId());
    trees_.endAndWait(running);
    // Their owners learn of the end now, not at some later turn of an event loop that
    // may never come (the program is ending). A copy: an owner may forget its process.
    const QList<QPointer<QProcess>> processes = processes_;
    for (const QPointer<QProcess>& process : processes)
        if (process && process->state() != QProcess::NotRunning)
            process->waitForFinished(kProcessEndGraceMs);
}

} // namespace corvane

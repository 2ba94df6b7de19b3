#pragma once

#include <QList>
#include <QObject>
#include <QProcess>

#include <memory>

namespace corvane {

// How long a process tree asked to end gets to clean up (a muxer removes its
// unfinished file) before whatever is left of it is forced to end.
inline constexpr int kProcessEndGraceMs = 1000;

// Prepares a child before it starts: it leads a process group of its own, so that the
// whole tree it starts can be ended together, and (Linux) it is asked to end when
// this program dies, so a tool never outlives the program that follows it.
void runInOwnProcessGroup(QProcess& process);

// The one way this program ends a process: ask the process and every descendant to
// end, give them kProcessEndGraceMs to clean up, then force what is left. The trees
// being ended are this object's: its owner (the JobRegistry) hands it to whoever ends
// a process, and it waits for those still pending when it goes. It may be used from
// any thread; the forced ends run on the thread it was made on.
class ProcessTrees {
  public:
    ProcessTrees();
    // Waits for the trees still being ended (at most about kProcessEndGraceMs).
    ~ProcessTrees();
    ProcessTrees(const ProcessTrees&) = delete;
    ProcessTrees& operator=(const ProcessTrees&) = delete;

    // Returns at once; the forced end follows from the event loop (or at once when
    // there is none).
    void end(qint64 pid);

    // The same for several trees, waited for: returns once every tree has ended, at
    // most about kProcessEndGraceMs later. For the end of the program, when no event
    // loop follows. Trees that end() is still ending are waited for too.
    void endAndWait(const QList<qint64>& pids);

  private:
    struct Pending;
    void begin(qint64 pid);
    void forceDue();
    void waitAll();

    std::unique_ptr<Pending> pending_;
    // The timers of forced ends are bound to this: none fires after this object went.
    QObject timerContext_;
};

} // namespace corvane

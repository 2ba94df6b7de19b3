#include "platform/process_tree.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QTimer>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace corvane {

#ifdef Q_OS_WIN

void runInOwnProcessGroup(QProcess&) {
    // taskkill /T finds the children by their parent; nothing to prepare.
}

void endProcessTree(qint64 pid) {
    if (pid <= 0)
        return;
    // Waits for taskkill (it ends quickly): the caller may end the parent right after,
    // and taskkill finds the children only while the parent still exists.
    QProcess taskkill;
    taskkill.setProgram(QStringLiteral("taskkill"));
    taskkill.setArguments(
        {QStringLiteral("/F"), QStringLiteral("/T"), QStringLiteral("/PID"), QString::number(pid)});
    taskkill.setStandardInputFile(QProcess::nullDevice());
    taskkill.setProcessChannelMode(QProcess::MergedChannels);
    taskkill.start(QIODevice::ReadOnly);
    taskkill.waitForFinished(5000);
}

#else

void runInOwnProcessGroup(QProcess& process) {
    // Runs in the child between fork and exec: only async-signal-safe calls here.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

namespace {

// Groups asked to end that get a forced end if they are still there after a grace
// period. Those still pending when the program quits are forced at once: the timer
// would never fire.
class PendingKills : public QObject {
  public:
    static PendingKills* instance() {
        // Lives in the main thread whichever thread asks first, since the follow-up
        // timers run from the main event loop.
        static PendingKills* pending = [] {
            auto* created = new PendingKills;
            created->moveToThread(QCoreApplication::instance()->thread());
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, created,
                             &PendingKills::forceAll);
            return created;
        }();
        return pending;
    }

    void schedule(pid_t leader, bool isGroup) {
        const pid_t target = isGroup ? -leader : leader;
        {
            QMutexLocker lock(&mutex_);
            targets_.insert(target);
        }
        QTimer::singleShot(kGraceMs, this, [this, target] { force(target); });
    }

  private:
    static constexpr int kGraceMs = 500;

    PendingKills() = default;

    // target: a negative group id or a single process id, as kill() takes them.
    void force(pid_t target) {
        {
            QMutexLocker lock(&mutex_);
            if (!targets_.remove(target))
                return;
        }
        if (::kill(target, 0) == 0)
            ::kill(target, SIGKILL);
    }

    void forceAll() {
        QSet<pid_t> targets;
        {
            QMutexLocker lock(&mutex_);
            targets = targets_;
        }
        for (pid_t target : targets)
            force(target);
    }

    QMutex mutex_; // endProcessTree may be called from any thread
    QSet<pid_t> targets_;
};

} // namespace

void endProcessTree(qint64 pid) {
    if (pid <= 0)
        return;
    const auto leader = static_cast<pid_t>(pid);
    // The process leads its own group when it was started with runInOwnProcessGroup;
    // then the whole tree gets the signal. Otherwise only the process itself.
    const bool isGroup = ::getpgid(leader) == leader && ::kill(-leader, SIGTERM) == 0;
    if (!isGroup)
        ::kill(leader, SIGTERM);

    // Tools get a moment to clean up; whatever ignores the request is then forced. The
    // follow-up runs from the event loop so the caller (often the window) never waits.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown())
        PendingKills::instance()->schedule(leader, isGroup);
    else
        ::kill(isGroup ? -leader : leader, SIGKILL);
}

#endif

} // namespace corvane

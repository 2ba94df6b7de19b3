#include "platform/process_tree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QHash>
#else
#include <QDir>
#include <QFile>
#include <QHash>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace corvane {

namespace {

#ifdef Q_OS_WIN

// Windows has no polite request a console tool listens to; taskkill /T finds the
// children by their parent, and only while the parent still exists.
struct Tree {
    qint64 leader = 0;
    QDeadlineTimer deadline;
};

void taskkill(qint64 pid, bool force) {
    QProcess taskkill;
    taskkill.setProgram(QStringLiteral("taskkill"));
    QStringList arguments{QStringLiteral("/T"), QStringLiteral("/PID"), QString::number(pid)};
    if (force)
        arguments.prepend(QStringLiteral("/F"));
    taskkill.setArguments(arguments);
    taskkill.setStandardInputFile(QProcess::nullDevice());
    taskkill.setProcessChannelMode(QProcess::MergedChannels);
    taskkill.start(QIODevice::ReadOnly);
    taskkill.waitForFinished(5000);
}

void ask(Tree& tree) {
    taskkill(tree.leader, false);
}
void force(const Tree& tree) {
    taskkill(tree.leader, true);
}
bool gone(const Tree& tree) {
    QProcess tasklist;
    tasklist.start(QStringLiteral("tasklist"), {QStringLiteral("/NH"), QStringLiteral("/FI"),
                                                QStringLiteral("PID eq %1").arg(tree.leader)});
    tasklist.waitForFinished(5000);
    return !tasklist.readAll().contains(QByteArray::number(tree.leader));
}

#else

// A member of a tree, told apart from a later process given the same id by its start
// time.
struct Member {
    pid_t pid = 0;
    QByteArray startTime;
};

struct Tree {
    pid_t leader = 0;
    bool group = false; // the leader leads its own process group
    QList<Member> members;
    QDeadlineTimer deadline;
};

// Fields of /proc/<pid>/stat after the command name: state, parent, ... start time.
QList<QByteArray> statFields(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    return text.mid(close + 2).split(' ');
}

constexpr int kStateField = 0;
constexpr int kParentField = 1;
constexpr int kStartTimeField = 19;

// The process and all its descendants, found by their parents. A terminal puts its
// shell in a session of its own, out of the process group: only the parent links
// tell that the tool in it belongs to the tree.
QList<Member> snapshot(pid_t leader) {
    QHash<pid_t, QList<pid_t>> children;
    QHash<pid_t, QByteArray> startTimes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() <= kStartTimeField)
            continue;
        children[fields[kParentField].toInt()].append(pid);
        startTimes.insert(pid, fields[kStartTimeField]);
    }
    QList<Member> members;
    QList<pid_t> queue{leader};
    while (!queue.isEmpty()) {
        const pid_t pid = queue.takeFirst();
        members.append({pid, startTimes.value(pid)});
        queue += children.value(pid);
    }
    return members;
}

// Alive: still there, the same process, and not ended-but-unreaped.
bool alive(const Member& member) {
    const QList<QByteArray> fields = statFields(member.pid);
    if (fields.size() <= kStartTimeField)
        return false;
    if (!member.startTime.isEmpty() && fields[kStartTimeField] != member.startTime)
        return false;
    return fields[kStateField] != "Z" && fields[kStateField] != "X";
}

void signalTree(const Tree& tree, int sig) {
    if (tree.group)
        ::kill(-tree.leader, sig);
    for (const Member& member : tree.members)
        if (alive(member))
            ::kill(member.pid, sig);
}

void ask(Tree& tree) {
    tree.group = ::getpgid(tree.leader) == tree.leader;
    tree.members = snapshot(tree.leader);
    signalTree(tree, SIGTERM);
}
void force(const Tree& tree) {
    signalTree(tree, SIGKILL);
}
bool gone(const Tree& tree) {
    return std::none_of(tree.members.begin(), tree.members.end(), alive);
}

#endif

} // namespace

#ifdef Q_OS_WIN

void runInOwnProcessGroup(QProcess&) {
    // taskkill /T finds the children by their parent; nothing to prepare.
}

#else

void runInOwnProcessGroup(QProcess& process) {
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls here.
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // The request outlives exec. This program may have died before it was in
        // place: then the child's parent is no longer this program.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
#else
        Q_UNUSED(parent);
#endif
    });
}

#endif

// The trees asked to end and not yet seen gone or forced.
struct ProcessTrees::Pending {
    QMutex mutex;
    QList<Tree> trees;
};

ProcessTrees::ProcessTrees() : pending_(std::make_unique<Pending>()) {}

ProcessTrees::~ProcessTrees() {
    waitAll();
}

void ProcessTrees::begin(qint64 pid) {
    Tree tree;
    tree.leader = decltype(tree.leader)(pid);
    ask(tree);
    tree.deadline = QDeadlineTimer(kProcessEndGraceMs);
    QMutexLocker lock(&pending_->mutex);
    pending_->trees.append(tree);
}

// Forces the trees whose grace is over; forgets those that have ended.
void ProcessTrees::forceDue() {
    QMutexLocker lock(&pending_->mutex);
    QList<Tree>& trees = pending_->trees;
    for (qsizetype i = trees.size() - 1; i >= 0; --i) {
        if (gone(trees[i])) {
            trees.removeAt(i);
        } else if (trees[i].deadline.hasExpired()) {
            force(trees[i]);
            trees.removeAt(i);
        }
    }
}

// Waits until every tree has ended or its grace is over, then forces the rest.
void ProcessTrees::waitAll() {
    while (true) {
        forceDue();
        {
            QMutexLocker lock(&pending_->mutex);
            if (pending_->trees.isEmpty())
                return;
        }
        QThread::msleep(10);
    }
}

void ProcessTrees::end(qint64 pid) {
    if (pid <= 0)
        return;
    begin(pid);
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        waitAll();
        return;
    }
    // The caller (often a window) never waits: the check after the grace runs from the
    // event loop. One still pending when this object goes is waited for then.
    QTimer::singleShot(kProcessEndGraceMs + 20, &timerContext_, [this] { forceDue(); });
}

void ProcessTrees::endAndWait(const QList<qint64>& pids) {
    for (qint64 pid : pids)
        if (pid > 0)
            begin(pid);
    waitAll();
}

} // namespace corvane

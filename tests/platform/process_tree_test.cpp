#include "platform/job_registry.h"
#include "platform/process_tree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <memory>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A process counts as gone once it has ended, also when nobody has reaped it yet.
bool alive(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

// Waits, with the event loop running, until none of the processes is alive.
bool allEndWithin(const QList<qint64>& pids, int ms) {
    QDeadlineTimer deadline(ms);
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (std::none_of(pids.begin(), pids.end(), alive))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

// A shell in its own process group that starts a grandchild and reports its id. The
// script decides whether the tree listens to a polite request to end.
struct Tree {
    std::unique_ptr<QProcess> shell = std::make_unique<QProcess>();
    qint64 grandchild = 0;

    explicit Tree(const QString& script) {
        shell->setProgram("/bin/sh");
        shell->setArguments({"-c", script});
        shell->setProcessChannelMode(QProcess::MergedChannels);
        runInOwnProcessGroup(*shell);
        shell->start();
        if (shell->waitForStarted() && shell->waitForReadyRead(5000))
            grandchild = shell->readLine().trimmed().toLongLong();
    }
    ~Tree() {
        for (qint64 pid : {shell->processId(), grandchild}) {
            if (pid > 0 && alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        shell->waitForFinished(1000);
    }
};

} // namespace

TEST(ProcessTree, EndsChildAndGrandchild) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"listens", "sleep 100 & echo $!; sleep 100"},
        // Ignored signals stay ignored in the children: only the forced end after the
        // grace period reaches them.
        {"ignores the request", "trap '' TERM; sleep 100 & echo $!; sleep 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(c.script);
        ASSERT_GT(tree.grandchild, 0);
        const qint64 child = tree.shell->processId();
        ASSERT_TRUE(alive(child));
        ASSERT_TRUE(alive(tree.grandchild));

        ProcessTrees trees;
        trees.end(child);
        EXPECT_TRUE(allEndWithin({child, tree.grandchild}, 2000));
    }
}

TEST(ProcessTree, OnlyTheGivenTreeEnds) {
    Tree target("sleep 100 & echo $!; sleep 100");
    Tree bystander("sleep 100 & echo $!; sleep 100");
    ASSERT_GT(target.grandchild, 0);
    ASSERT_GT(bystander.grandchild, 0);

    ProcessTrees trees;
    trees.end(target.shell->processId());
    EXPECT_TRUE(allEndWithin({target.shell->processId(), target.grandchild}, 2000));
    EXPECT_TRUE(alive(bystander.shell->processId()));
    EXPECT_TRUE(alive(bystander.grandchild));
}

TEST(ProcessTree, TreesBeingEndedAreWaitedForWhenTheirOwnerGoes) {
    // Ignores the request, so only the forced end after the grace reaches it, and no
    // event loop runs before the owner goes: its end must force the tree itself.
    Tree tree("trap '' TERM; sleep 100 & echo $!; sleep 100");
    ASSERT_GT(tree.grandchild, 0);
    const qint64 child = tree.shell->processId();
    {
        ProcessTrees trees;
        trees.end(child);
    }
    // The forced end has been sent; nothing of the owner is left to send another.
    EXPECT_TRUE(allEndWithin({child, tree.grandchild}, 1000));
}

TEST(JobRegistry, EndAllEndsEveryRegisteredTree) {
    Tree first("sleep 100 & echo $!; sleep 100");
    Tree second("sleep 100 & echo $!; sleep 100");
    Tree unregistered("sleep 100 & echo $!; sleep 100");
    ASSERT_GT(first.grandchild, 0);
    ASSERT_GT(second.grandchild, 0);
    ASSERT_GT(unregistered.grandchild, 0);

    JobRegistry jobs;
    jobs.add(first.shell.get());
    jobs.add(second.shell.get());
    jobs.add(second.shell.get()); // once only
    {
        QProcess gone;
        jobs.add(&gone); // deleted before endAll: forgotten, not touched
    }
    EXPECT_EQ(jobs.runningCount(), 2);
    const QList<qint64> registered{first.shell->processId(), first.grandchild, second.shell->processId(),
                                   second.grandchild};

    // Waits for the ends itself, and its owners know of them when it returns.
    jobs.endAll();
    EXPECT_TRUE(allEndWithin(registered, 0));
    EXPECT_EQ(jobs.runningCount(), 0);
    EXPECT_TRUE(alive(unregistered.grandchild));

    jobs.remove(first.shell.get());
    jobs.remove(second.shell.get());
    EXPECT_EQ(jobs.runningCount(), 0);
}

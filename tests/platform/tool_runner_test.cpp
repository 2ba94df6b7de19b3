#include "platform/tool_runner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>

using namespace corvane;

namespace {

// Arguments that a shell would split, expand or act on; they must reach the tool as they are.
const QStringList kOddArguments = {"a;b",        "$(touch /tmp/corvane-should-not-exist)",
                                   "`id`",       "\"double\"",
                                   "'single'",   "two  blanks",
                                   "",           "*",
                                   "~",          "back\\slash",
                                   "Ünïcode #1", "a|b&c>d"};

} // namespace

TEST(ProcessToolRunner, Outcomes) {
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        bool started;
        bool crashed;
        int exitCode;
        QString output;
    };
    const Case cases[] = {
        {"arguments pass verbatim", "/usr/bin/printf", QStringList{"%s\\n"} + kOddArguments, true, false, 0,
         kOddArguments.join('\n') + '\n'},
        {"exit code", "/bin/sh", {"-c", "exit 3"}, true, false, 3, ""},
        {"both channels merged", "/bin/sh", {"-c", "echo out; echo err >&2"}, true, false, 0, "out\nerr\n"},
        // cat ends at once only when its input is the null device.
        {"input from the null device", "/bin/cat", {}, true, false, 0, ""},
        {"crash", "/bin/sh", {"-c", "kill -SEGV $$"}, true, true, -1, ""},
        {"not startable", "/nonexistent/corvane-tool", {}, false, false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult result = ProcessToolRunner().run(c.program, c.arguments);
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(result.crashed, c.crashed);
        if (!c.crashed) {
            EXPECT_EQ(result.exitCode, c.exitCode);
        }
        EXPECT_EQ(result.output.toStdString(), c.output.toStdString());
        EXPECT_EQ(result.ok(), c.started && !c.crashed && c.exitCode == 0);
        EXPECT_EQ(result.errorText.isEmpty(), c.started);
    }
    EXPECT_FALSE(QFile::exists("/tmp/corvane-should-not-exist"));
}

// start() returns at once and reports on the caller's thread; destroying the handle
// ends the tool (with its children) and nothing is reported.
TEST(ProcessToolRunner, StartsWithoutWaitingAndStopsWithItsHandle) {
    ProcessToolRunner runner;
    QObject context;
    std::optional<ToolResult> got;
    QElapsedTimer clock;
    clock.start();
    auto handle = runner.start("/bin/sh", {"-c", "sleep 0.3; echo done"}, &context,
                               [&](const ToolResult& result) { got = result; });
    EXPECT_FALSE(got);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->output.toStdString(), "done\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("pid");
    bool reported = false;
    handle = runner.start("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidFile}, &context,
                          [&](const ToolResult&) { reported = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    handle.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(reported);

    // A runner that only knows how to wait is run on a worker by the same call.
    struct Waiting : ToolRunner {
        ToolResult run(const QString& program, const QStringList& arguments) override {
            return ProcessToolRunner().run(program, arguments);
        }
    } waiting;
    got.reset();
    handle =
        waiting.start("/bin/echo", {"worker"}, &context, [&](const ToolResult& result) { got = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(got->output.toStdString(), "worker\n");
}

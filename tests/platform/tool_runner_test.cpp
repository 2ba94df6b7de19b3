#include "platform/tool_runner.h"

#include <QFile>
#include <gtest/gtest.h>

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

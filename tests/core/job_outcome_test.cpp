/*
 * Checks that judgeExit turns a tool's start flag, exit status, exit code and error text into a
 * log line and a step text, and that toolDisplayName gives the name shown in those lines.
 */
#include "job/job_outcome.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(JobOutcome, OnlyANormalExitWithCodeZeroCompletes) {
    struct Row {
        bool started;
        QProcess::ExitStatus status;
        int code;
        const char* logLine;
        const char* stepText;
    };
    // Only the first row completes: a crash fails even with code 0, and a failed start fails even
    // after a normal exit, and only then is the error text added after a colon.
    const Row rows[] = {
        {true, QProcess::NormalExit, 0, "Job Completed!!", "Job Completed"},
        {true, QProcess::NormalExit, 1, "Job Failed!! (MP4Box exited with code 1)", "Job Failed"},
        {true, QProcess::NormalExit, -2, "Job Failed!! (MP4Box exited with code -2)", "Job Failed"},
        {true, QProcess::CrashExit, 0, "Job Failed!! (MP4Box crashed)", "Job Failed"},
        {false, QProcess::NormalExit, 0, "Job Failed!! (MP4Box could not be started: No such file)",
         "Job Failed"},
    };
    for (const Row& row : rows) {
        const JobOutcome outcome = judgeExit(QStringLiteral("MP4Box"), row.started, row.status, row.code,
                                             QStringLiteral("No such file"));
        EXPECT_EQ(outcome.logLine(), QString::fromUtf8(row.logLine));
        EXPECT_EQ(outcome.stepText(), QString::fromUtf8(row.stepText));
    }
    // The name shown is the last path component, and an empty path still gives MP4Box.
    EXPECT_EQ(toolDisplayName(QStringLiteral("/opt/gpac/MP4Box")), QStringLiteral("MP4Box"));
    EXPECT_EQ(toolDisplayName(QString()), QStringLiteral("MP4Box"));
}

} // namespace
} // namespace corvane

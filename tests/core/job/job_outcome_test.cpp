/*
 * Tests the functions that turn a tool's exit into a JobOutcome. judgeExit decides completed or
 * failed and gives the log line and step text. withToolError adds the tool's own error line to a
 * failure's cause, and withOutputWarnings turns a completed job that has output differences into
 * one completed with warnings. Each case passes in a ToolExit and checks the resulting texts and
 * end state.
 */
#include "job/job_outcome.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(JobOutcome, OnlyANormalExitWithCodeZeroCompletes) {
    // Going by the texts the rows expect, the ToolExit fields are: started, crashed, exit code and
    // the error text from starting.
    struct Row {
        ToolExit exit;
        const char* logLine;
        const char* stepText;
    };
    // Only the first row completes. A crash with code 0 still fails, and a negative code is shown
    // as given.
    const Row rows[] = {
        {{true, false, 0, {}}, "Job Completed!!", "Job Completed"},
        {{true, false, 1, {}}, "Job Failed!! (MP4Box exited with code 1)", "Job Failed"},
        {{true, false, -2, {}}, "Job Failed!! (MP4Box exited with code -2)", "Job Failed"},
        {{true, true, 0, {}}, "Job Failed!! (MP4Box crashed)", "Job Failed"},
        {{false, false, 0, "No such file"},
         "Job Failed!! (MP4Box could not be started: No such file)",
         "Job Failed"},
    };
    for (const Row& row : rows) {
        const JobOutcome outcome = judgeExit(QStringLiteral("MP4Box"), row.exit);
        EXPECT_EQ(outcome.logLine(), QString::fromUtf8(row.logLine));
        EXPECT_EQ(outcome.stepText(), QString::fromUtf8(row.stepText));
    }
    // A full path shows only its file name, and an empty path still displays as MP4Box.
    EXPECT_EQ(toolDisplayName(QStringLiteral("/opt/gpac/MP4Box")), QStringLiteral("MP4Box"));
    EXPECT_EQ(toolDisplayName(QString()), QStringLiteral("MP4Box"));
}

// The tool's own "Error:" line says why a job failed; other lines, and other ends, add nothing.
TEST(JobOutcome, AFailureCarriesTheToolsErrorLine) {
    // Only a line that begins with "Error:" and has text after it gives a cause, and the prefix is
    // dropped.
    EXPECT_EQ(toolErrorText("Error: cannot read \"a.ac3\" as audio"), "cannot read \"a.ac3\" as audio");
    EXPECT_EQ(toolErrorText("Warning: line 3 skipped"), std::nullopt);
    EXPECT_EQ(toolErrorText("Error:"), std::nullopt);
    EXPECT_EQ(toolErrorText("An Error: inside"), std::nullopt);
    const JobOutcome failed = judgeExit(QStringLiteral("MP4Box"), ToolExit{true, false, 1, {}});
    EXPECT_EQ(withToolError(failed, "no room left").cause, "MP4Box exited with code 1: no room left");
    // An empty tool error leaves the cause as judgeExit made it.
    EXPECT_EQ(withToolError(failed, {}).cause, "MP4Box exited with code 1");
    const JobOutcome completed = judgeExit(QStringLiteral("MP4Box"), ToolExit{});
    // A completed outcome has no cause, and any tool error given is ignored.
    EXPECT_EQ(withToolError(completed, "ignored").cause, QString());
}

TEST(JobOutcome, OutputCheckDifferencesMakeACompletedJobOneWithWarnings) {
    const JobOutcome completed = judgeExit(QStringLiteral("MP4Box"), ToolExit{});
    const JobOutcome same = withOutputWarnings(completed, {});
    EXPECT_EQ(same.end, JobState::Completed);
    const QStringList differences{QStringLiteral("audio title is \"\", expected \"Commentary\"")};
    const JobOutcome differs = withOutputWarnings(completed, differences);
    EXPECT_EQ(differs.end, JobState::CompletedWithWarnings);
    EXPECT_TRUE(differs.completed());
    EXPECT_EQ(differs.warnings, differences);
    EXPECT_EQ(differs.stepText(), QStringLiteral("Completed with warnings"));
    // With warnings, the step text changes but the log line stays "Job Completed!!".
    EXPECT_EQ(differs.logLine(), QStringLiteral("Job Completed!!"));
    // A failed job stays failed whatever a check would say.
    const JobOutcome failed = judgeExit(QStringLiteral("MP4Box"), ToolExit{true, false, 1, {}});
    // Differences passed to a failed outcome leave its end state as Failed.
    EXPECT_EQ(withOutputWarnings(failed, differences).end, JobState::Failed);
    EXPECT_FALSE(failed.completed());
}

} // namespace
} // namespace corvane

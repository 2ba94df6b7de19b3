/*
 * Tests progressToken, which picks the word a tool's progress line reports, and ProgressTracker,
 * which turns each line into an update with an optional step label and an optional bar percent. In
 * these tests a token of "00" opens a new stage and moves the step label. Other whole numbers only
 * set the percent, clamped to 0..100.
 */
#include "progress/progress_tracker.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(ProgressToken, LastWordWithoutParenthesesCutAtSlash) {
    const struct {
        QString line;
        std::optional<QString> token;
    } cases[] = {
        {"Importing ISO File: |====      | (45/100)", "45"},
        {"Importing ISO File: |=========| (00/100)", "00"},
        {"ISO File Writing: |====| (25/100)   \t", "25"},
        {"Saving to C:\\v\\a.muxed_output.mp4: 0.500 secs Interleaving", "Interleaving"},
        {"x 1/2/3", "1"},
        {"((12))", "12"},
        {"(/100)", ""},
        {"a\t(b", "b"},
        {"", std::nullopt},
        {" \t  ", std::nullopt},
    };
    // The token is the last whitespace-separated word with parentheses stripped, cut at its first
    // slash. For example "(45/100)" gives "45", "x 1/2/3" gives "1", "(/100)" gives an empty
    // token, and a blank line gives none.
    for (const auto& c : cases)
        EXPECT_EQ(progressToken(c.line), c.token) << c.line.toStdString();
}

TEST(ProgressTracker, VideoOnlyCountsTwoStagesAndKeepsCounting) {
    ProgressTracker tracker(2);
    // Before any line the label counts zero of the expected stages.
    EXPECT_EQ(tracker.initialStepLabel(), "Step 0 out of 2");
    // The last counted stage shows the muxing label instead of a step number; a stage past the
    // count keeps numbering, here "Step 3 out of 2".
    const char* labels[] = {"Step 1 out of 2", "Muxing imports to .Mp4", "Step 3 out of 2"};
    for (const char* label : labels) {
        const ProgressUpdate update = tracker.onLine("Importing: |     | (00/100)");
        EXPECT_EQ(update.stepLabel, QString(label));
        EXPECT_EQ(update.percent, 0);
    }
    EXPECT_EQ(tracker.stagesSeen(), 3);
}

TEST(ProgressTracker, FourStages) {
    ProgressTracker tracker(4);
    EXPECT_EQ(tracker.initialStepLabel(), "Step 0 out of 4");
    // With four stages the first three show their step numbers and the fourth shows the muxing
    // label.
    const char* labels[] = {"Step 1 out of 4", "Step 2 out of 4", "Step 3 out of 4",
                            "Muxing imports to .Mp4"};
    for (const char* label : labels)
        EXPECT_EQ(tracker.onLine("(00/100)").stepLabel, QString(label));
}

TEST(ProgressTracker, WholeNumbersMoveTheBarOnly) {
    const struct {
        QString line;
        std::optional<int> percent;
    } cases[] = {
        {"Importing: |==  | (25/100)", 25},
        {"(100/100)", 100},
        {"(007/100)", 7},
        {"+5", 5},
        // The bar runs from 0 to 100; numbers past either end hold it there.
        {"-3", 0},
        {"(150/100)", 100},
        {"99999999999999999999999", 100},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"+", std::nullopt},
        {"Interleaving", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case gets its own tracker. A signed or zero-padded whole number sets the percent
        // and never a step label, while "1.5", "12a" or a bare sign leave it unset.
        ProgressTracker tracker(2);
        const ProgressUpdate update = tracker.onLine(c.line);
        EXPECT_EQ(update.percent, c.percent) << c.line.toStdString();
        EXPECT_EQ(update.stepLabel, std::nullopt) << c.line.toStdString();
        // None of these lines carries the token "00", so no stage opens.
        EXPECT_EQ(tracker.stagesSeen(), 0);
    }
}

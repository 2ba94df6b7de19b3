/*
 * Tests RemainingTime::estimateMs, which projects the time left from the elapsed time and the
 * share done. It also tests the remaining and elapsed time texts, and the share ProgressTracker
 * reports when stages count alike. No estimate is given below 5 % done or when no time has
 * elapsed.
 */
#include "progress/remaining_time.h"

#include "progress/progress_tracker.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(RemainingTime, EstimatedFromTheRateOnceFivePercentIsDone) {
    const struct {
        qint64 elapsedMs;
        double fraction;
        std::optional<qint64> remainingMs;
    } cases[] = {
        {1000, 0.0, std::nullopt}, {10000, 0.049, std::nullopt}, {5000, 0.05, 95000},
        {60000, 0.5, 60000},       {30000, 0.75, 10000},         {90000, 1.0, 0},
        {0, 0.5, std::nullopt},
    };
    // The rate is elapsed divided by fraction. For example 30000 ms at 0.75 leaves 30000 / 0.75 −
    // 30000 = 10000, and 5000 ms at 0.05 leaves 95000.
    for (const auto& c : cases)
        EXPECT_EQ(RemainingTime::estimateMs(c.elapsedMs, c.fraction), c.remainingMs)
            << c.elapsedMs << " ms, " << c.fraction;
}

TEST(RemainingTime, Texts) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {80000, "about 1 min 20 s left"},  {81000, "about 1 min 20 s left"}, {45400, "about 45 s left"},
        {400, "about 0 s left"},           {120000, "about 2 min left"},     {599000, "about 10 min left"},
        {7500000, "about 2 h 5 min left"}, {3600000, "about 1 h left"},
    };
    // 81000 ms shows as "1 min 20 s", so seconds are not exact past a minute. From two minutes on
    // only minutes show, with 599000 ms (9 min 59 s) becoming "10 min", and a zero minute part
    // after hours is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(remainingText(c.ms), c.text) << c.ms;
    // Elapsed time is m:ss below an hour and h:mm:ss from one.
    EXPECT_EQ(elapsedText(65000), "1:05");
    EXPECT_EQ(elapsedText(3725000), "1:02:05");
}

TEST(RemainingTime, StagesCountAlikeInTheWholeShare) {
    ProgressTracker tracker(4);
    EXPECT_EQ(tracker.fraction(), 0.0);
    tracker.onLine("Importing: |   | (00/100)");
    tracker.onLine("Importing: |   | (50/100)");
    // Four alike stages are a quarter each: half of the first gives 0.5 × 0.25 = 0.125.
    EXPECT_DOUBLE_EQ(tracker.fraction(), 0.125);
    tracker.onLine("Importing: |   | (100/100)");
    tracker.onLine("Importing: |   | (00/100)");
    EXPECT_DOUBLE_EQ(tracker.fraction(), 0.25);
    // A tool that opens more stages than counted never goes past the end.
    for (int i = 0; i < 5; ++i)
        tracker.onLine("(00/100)");
    tracker.onLine("(100/100)");
    // Stages opened past the fourth are held at the end, and the last 100 gives exactly 1.0.
    EXPECT_DOUBLE_EQ(tracker.fraction(), 1.0);
}

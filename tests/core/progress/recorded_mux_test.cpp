// The time left on a recorded real job: the included muxer (an optimized build) putting
// a raw H.264 stream of 151,212,754 bytes (120 s of 1280x720) and an AC-3 file of
// 2,880,000 bytes into one MP4, each progress line with the milliseconds since the job
// started. The import of the video looks through the whole stream; that of the AC-3 file
// takes no time; the writing reads both and writes as much.
#include "mux/mux_command.h"
#include "progress/progress_tracker.h"
#include "progress/remaining_time.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct TraceLine {
    qint64 ms;
    const char* stage; // "END": the tool's exit
    int percent;
};

// Every line of the imports, every fifth percent of the writing.
const TraceLine kRecordedMux[] = {
    {393, "Importing AVC-H264", 0},   {531, "Importing AVC-H264", 5},
    {555, "Importing AVC-H264", 11},  {579, "Importing AVC-H264", 16},
    {596, "Importing AVC-H264", 22},  {607, "Importing AVC-H264", 27},
    {666, "Importing AVC-H264", 33},  {707, "Importing AVC-H264", 38},
    {723, "Importing AVC-H264", 44},  {743, "Importing AVC-H264", 49},
    {755, "Importing AVC-H264", 55},  {839, "Importing AVC-H264", 61},
    {891, "Importing AVC-H264", 66},  {923, "Importing AVC-H264", 72},
    {940, "Importing AVC-H264", 77},  {971, "Importing AVC-H264", 83},
    {979, "Importing AVC-H264", 88},  {1031, "Importing AVC-H264", 94},
    {1079, "Importing AVC-H264", 99}, {1087, "Importing AVC-H264", 100},
    {1104, "Importing AC-3", 0},      {1104, "Importing AC-3", 100},
    {1105, "ISO File Writing", 0},    {1179, "ISO File Writing", 5},
    {1239, "ISO File Writing", 10},   {1303, "ISO File Writing", 15},
    {1354, "ISO File Writing", 20},   {1427, "ISO File Writing", 25},
    {1487, "ISO File Writing", 30},   {1550, "ISO File Writing", 35},
    {1615, "ISO File Writing", 40},   {1671, "ISO File Writing", 45},
    {1726, "ISO File Writing", 50},   {1787, "ISO File Writing", 55},
    {1839, "ISO File Writing", 60},   {1899, "ISO File Writing", 65},
    {1961, "ISO File Writing", 70},   {2019, "ISO File Writing", 75},
    {2075, "ISO File Writing", 80},   {2135, "ISO File Writing", 85},
    {2191, "ISO File Writing", 90},   {2247, "ISO File Writing", 95},
    {2307, "ISO File Writing", 100},  {2328, "END", 100},
};
} // namespace

// From a fifth of the job on, at each tenth, the estimate is within 30 % of the time the
// job then took; the share done never goes back.
TEST(RemainingTimeOnARecordedMux, HoldsWithinThirtyPercentFromAFifthOn) {
    MuxSetup setup;
    setup.videoInput = QStringLiteral("/rec/video.h264");
    setup.audioTracks[0].input = QStringLiteral("/rec/audio.ac3");
    const auto sizeOf = [](const QString& path) -> qint64 {
        return path.endsWith(QLatin1String(".h264")) ? 151212754 : 2880000;
    };
    ProgressTracker tracker(totalProgressSegments(setup), progressStageWeights(setup, sizeOf));
    const qint64 end = std::end(kRecordedMux)[-1].ms;
    std::optional<qint64> firstStage;
    double before = 0.0;
    int tenthsChecked = 0;
    for (const TraceLine& line : kRecordedMux) {
        if (QLatin1String(line.stage) == QLatin1String("END"))
            break;
        tracker.onLine(QStringLiteral("%1: |          | (%2/100)")
                           .arg(QLatin1String(line.stage))
                           .arg(line.percent, 2, 10, QLatin1Char('0')));
        if (!firstStage)
            firstStage = line.ms;
        const double fraction = tracker.fraction();
        EXPECT_GE(fraction, before) << line.ms;
        const int tenth = int(fraction * 10.0 + 1e-9);
        if (tenth >= 2 && tenth <= 9 && tenth > int(before * 10.0 + 1e-9)) {
            const std::optional<qint64> left = RemainingTime::estimateMs(line.ms - *firstStage, fraction);
            ASSERT_TRUE(left) << line.ms;
            const double ratio = double(*left) / double(end - line.ms);
            EXPECT_GE(ratio, 0.7) << "at " << line.ms << " ms, " << fraction;
            EXPECT_LE(ratio, 1.3) << "at " << line.ms << " ms, " << fraction;
            ++tenthsChecked;
        }
        before = fraction;
    }
    EXPECT_GE(tenthsChecked, 6);
    EXPECT_DOUBLE_EQ(tracker.fraction(), 1.0);

    // Every stage alike, the instant import of the audio would claim a third of the job
    // at the first second, and the estimate would fall far short.
    ProgressTracker alike(totalProgressSegments(setup));
    for (const TraceLine& line : kRecordedMux) {
        if (QLatin1String(line.stage) == QLatin1String("ISO File Writing"))
            break;
        alike.onLine(QStringLiteral("%1: | | (%2/100)")
                         .arg(QLatin1String(line.stage))
                         .arg(line.percent, 2, 10, QLatin1Char('0')));
    }
    EXPECT_NEAR(alike.fraction(), 2.0 / 3.0, 1e-9);
}

// A tool that says less than before (a stage that starts over, a stray number) never
// takes the share done back; the whole percentage is 100 only at the very end.
TEST(RemainingTimeOnARecordedMux, TheShareDoneNeverGoesBack) {
    ProgressTracker tracker(2, {1.0, 3.0});
    for (const char* line : {"A: (00/100)", "A: (100/100)", "B: (00/100)", "B: (50/100)"})
        tracker.onLine(QString::fromLatin1(line));
    EXPECT_DOUBLE_EQ(tracker.fraction(), 0.625);
    tracker.onLine(QStringLiteral("B: (10/100)"));
    EXPECT_DOUBLE_EQ(tracker.fraction(), 0.625);
    EXPECT_EQ(wholePercent(0.999), 99);
    EXPECT_EQ(wholePercent(1.0), 100);
    EXPECT_EQ(wholePercent(0.29), 29);
}

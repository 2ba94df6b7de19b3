#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The share of a mux done, 0 to 1, from the stages the tool has opened (each opens with
// a "(00/100)" line) and the percentage of the current one. Each stage counts by its
// weight (stageWeights, one per stage: what it costs, as the bytes it reads and writes);
// without a weight for every stage, every stage counts alike.
double overallFraction(int stagesSeen, int totalStages, int stagePercent,
                       const std::vector<double>& stageWeights = {});

// The share done as a whole percentage, rounded down: 100 only once all is done.
int wholePercent(double fraction);

// How long a job still needs, from the rate it has made progress at so far. Nothing is
// told before 5 % is done: the first seconds of a mux say little about the rest.
class RemainingTime {
  public:
    static constexpr double kFirstShownFraction = 0.05;

    // elapsedMs since the job started, fraction done (0 to 1); nullopt until 5 % is done.
    static std::optional<qint64> estimateMs(qint64 elapsedMs, double fraction);
};

// "about 1 min 20 s left", "about 45 s left", "about 2 h 5 min left"; rounded to whole
// seconds (under a minute), to 10 s (under 10 min) or to minutes.
QString remainingText(qint64 remainingMs);

// "1:05" (minutes:seconds) or "1:02:05" (hours:minutes:seconds), for elapsed times.
QString elapsedText(qint64 elapsedMs);

} // namespace corvane

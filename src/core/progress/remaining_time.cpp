#include "progress/remaining_time.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double overallFraction(int stagesSeen, int totalStages, int stagePercent,
                       const std::vector<double>& stageWeights) {
    if (totalStages <= 0 || stagesSeen <= 0)
        return 0.0;
    const int stage = std::min(stagesSeen, totalStages);
    const double current = std::clamp(stagePercent, 0, 100) / 100.0;
    double total = 0.0;
    for (const double weight : stageWeights)
        total += std::max(weight, 0.0);
    if (int(stageWeights.size()) != totalStages || !(total > 0.0)) {
        const double done = (stage - 1) + current;
        return std::clamp(done / totalStages, 0.0, 1.0);
    }
    double done = 0.0;
    for (int i = 0; i < stage - 1; ++i)
        done += std::max(stageWeights[size_t(i)], 0.0);
    done += std::max(stageWeights[size_t(stage - 1)], 0.0) * current;
    return std::clamp(done / total, 0.0, 1.0);
}

int wholePercent(double fraction) {
    return int(std::clamp(std::floor(fraction * 100.0 + 1e-9), 0.0, 100.0));
}

std::optional<qint64> RemainingTime::estimateMs(qint64 elapsedMs, double fraction) {
    if (!(fraction >= kFirstShownFraction) || elapsedMs <= 0)
        return std::nullopt;
    if (fraction >= 1.0)
        return 0;
    return static_cast<qint64>(std::llround(elapsedMs * (1.0 - fraction) / fraction));
}

QString remainingText(qint64 remainingMs) {
    qint64 seconds = std::max<qint64>(0, (remainingMs + 500) / 1000);
    if (seconds >= 600)
        seconds = (seconds + 30) / 60 * 60;
    else if (seconds >= 60)
        seconds = (seconds + 5) / 10 * 10;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (hours > 0)
        text = minutes > 0 ? QStringLiteral("%1 h %2 min").arg(hours).arg(minutes)
                           : QStringLiteral("%1 h").arg(hours);
    else if (minutes > 0)
        text = rest > 0 ? QStringLiteral("%1 min %2 s").arg(minutes).arg(rest)
                        : QStringLiteral("%1 min").arg(minutes);
    else
        text = QStringLiteral("%1 s").arg(rest);
    return QStringLiteral("about %1 left").arg(text);
}

QString elapsedText(qint64 elapsedMs) {
    const qint64 seconds = std::max<qint64>(0, elapsedMs / 1000);
    const qint64 hours = seconds / 3600;
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(seconds % 3600 / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minSec) : minSec;
}

} // namespace corvane

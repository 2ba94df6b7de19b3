#include "progress/progress_tracker.h"

#include "progress/remaining_time.h"

#include <algorithm>

namespace corvane {

std::optional<QString> progressToken(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return std::nullopt;
    qsizetype begin = end;
    while (begin > 0 && !line.at(begin - 1).isSpace())
        --begin;

    QString token = line.mid(begin, end - begin);
    token.remove(QLatin1Char('('));
    token.remove(QLatin1Char(')'));
    const qsizetype slash = token.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        token.truncate(slash);
    return token;
}

namespace {
// A whole number is an optional sign followed by one or more ASCII digits. The bar
// runs from 0 to 100, so the value is held to that range (a number too long for any
// integer type lands on the nearer end).
std::optional<int> wholeNumberPercent(const QString& token) {
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token.at(i) == QLatin1Char('+') || token.at(i) == QLatin1Char('-'))) {
        negative = token.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == token.size())
        return std::nullopt;
    long long value = 0;
    for (; i < token.size(); ++i) {
        const char16_t c = token.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = std::min<long long>(value * 10 + (c - u'0'), 1000);
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, 0, 100));
}
} // namespace

ProgressTracker::ProgressTracker(int totalSegments, std::vector<double> stageWeights)
    : total_(totalSegments), weights_(std::move(stageWeights)) {}

QString ProgressTracker::initialStepLabel() const {
    return QStringLiteral("Step 0 out of %1").arg(total_);
}

ProgressUpdate ProgressTracker::onLine(const QString& line) {
    ProgressUpdate update;
    const std::optional<QString> token = progressToken(line);
    if (!token)
        return update;
    // Every stage of the mux opens with a (00/100) line.
    if (*token == QLatin1String("00")) {
        ++updated_;
        update.stepLabel = updated_ == total_ ? QStringLiteral("Muxing imports to .Mp4")
                                              : QStringLiteral("Step %1 out of %2").arg(updated_).arg(total_);
    }
    update.percent = wholeNumberPercent(*token);
    if (update.percent)
        stagePercent_ = *update.percent;
    reached_ = std::max(reached_, overallFraction(updated_, total_, stagePercent_, weights_));
    return update;
}

} // namespace corvane

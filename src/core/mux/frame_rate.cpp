/*
 * Parses and prints exact decimal frame rates. fromText keeps all the digits as one integer over a
 * power of ten, and text() splits it back with zero padding so the stated decimals return.
 */
#include "mux/frame_rate.h"

#include <QRegularExpression>

namespace corvane {

std::optional<FrameRate> FrameRate::fromText(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral(R"(^(\d{1,9})(?:\.(\d{1,9}))?$)"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString fraction = match.captured(2);
    qint64 denominator = 1;
    for (int i = 0; i < fraction.size(); ++i)
        denominator *= 10;
    // For example, "23.976" gives 23976/1000 with 3 decimals. "25.000" gives 25000/1000, which is
    // not == to "25" (25/1).
    const qint64 numerator = (match.captured(1) + fraction).toLongLong();
    if (numerator == 0)
        return std::nullopt;
    return FrameRate(numerator, denominator, int(fraction.size()));
}

QString FrameRate::text() const {
    const QString whole = QString::number(numerator_ / denominator_);
    if (decimals_ == 0)
        return whole;
    // For example, 29050/1000 gives whole 29 and remainder 50, padded to "050".
    return whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(numerator_ % denominator_, decimals_, 10, QLatin1Char('0'));
}

} // namespace corvane

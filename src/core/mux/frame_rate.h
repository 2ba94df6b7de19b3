#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace corvane {

// A video frame rate as an exact ratio of frames per second. Read from the decimal
// text MediaInfo and the stream reader give ("23.976", "25.000"), the ratio keeps the
// decimals it was stated with (23976/1000), so text() gives that very text back.
class FrameRate {
  public:
    // Frames per second as a plain decimal ("25", "23.976"); nullopt for anything else,
    // for zero and for more than 9 decimals.
    static std::optional<FrameRate> fromText(const QString& text);

    qint64 numerator() const { return numerator_; }
    qint64 denominator() const { return denominator_; }
    double value() const { return double(numerator_) / double(denominator_); }
    // The decimal text it was read from.
    QString text() const;

    bool operator==(const FrameRate& other) const {
        return numerator_ == other.numerator_ && denominator_ == other.denominator_;
    }
    bool operator!=(const FrameRate& other) const { return !(*this == other); }

  private:
    FrameRate(qint64 numerator, qint64 denominator, int decimals)
        : numerator_(numerator), denominator_(denominator), decimals_(decimals) {}
    qint64 numerator_;
    qint64 denominator_; // 10 to the power of decimals_
    int decimals_;
};

} // namespace corvane

#include "media/audio_track_description.h"

namespace corvane {

namespace {
constexpr qsizetype kTitleLimit = 50; // characters shown before "..."

// A value counts as present only when it holds text: MediaInfo leaves unknown values out.
std::optional<QString> presentValue(const MediaTrack& track, const QString& name) {
    std::optional<QString> value = track.value(name);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> firstRendition(const MediaTrack& track, const QString& name) {
    const QStringList list = track.renditions(name);
    if (list.isEmpty() || list.first().isEmpty())
        return std::nullopt;
    return list.first();
}

// All renditions on one line, without the list punctuation some of them carry.
std::optional<QString> joinedRenditions(const MediaTrack& track, const QString& name) {
    const QStringList list = track.renditions(name);
    if (list.isEmpty())
        return std::nullopt;
    QString joined = list.join(QStringLiteral(", "));
    joined.remove(QLatin1Char('['));
    joined.remove(QLatin1Char(']'));
    joined.remove(QLatin1Char('\''));
    return joined;
}

// The first `limit` characters, counting a surrogate pair as one so that no
// character outside the basic plane is cut in half; nullopt when the text is no longer.
std::optional<QString> cutToCharacters(const QString& text, qsizetype limit) {
    qsizetype characters = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (characters == limit)
            return text.left(i);
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
        ++characters;
    }
    return std::nullopt;
}

QString piece(const QString& text) {
    return QStringLiteral("|  ") + text + QStringLiteral("  |");
}
} // namespace

QString describeAudioTrack(const MediaTrack& track) {
    namespace f = media_field;
    QString out;
    // The language first: the field shows the start of a description, and the language
    // is what tells a file's tracks apart most often.
    if (const auto language = firstRendition(track, f::kLanguage))
        out += piece(*language);
    if (const auto format = presentValue(track, f::kFormat))
        out += piece(*format);
    if (const auto channels = presentValue(track, f::kChannels))
        out += piece(QStringLiteral("Channels: ") + *channels);
    if (const auto bitRates = joinedRenditions(track, f::kBitRate))
        out += piece(*bitRates);
    if (const auto samplingRates = joinedRenditions(track, f::kSamplingRate))
        out += piece(*samplingRates);
    if (const auto delay = presentValue(track, f::kDelay); delay && *delay != QLatin1String("0"))
        out += piece(QStringLiteral("Delay: ") + *delay);
    if (const auto duration = firstRendition(track, f::kDuration))
        out += piece(*duration);
    if (const auto title = presentValue(track, f::kTitle)) {
        const std::optional<QString> cut = cutToCharacters(*title, kTitleLimit);
        out += piece(QStringLiteral("Title: ") + (cut ? *cut + QStringLiteral("...") : *title));
    }
    if (const auto id = presentValue(track, f::kId))
        out += piece(QStringLiteral("ID: ") + *id);
    return out;
}

QString trackChoiceLabel(int n, const QString& description) {
    return QStringLiteral("Track #%1:   ").arg(n) + description;
}

} // namespace corvane

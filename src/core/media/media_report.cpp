#include "media/media_report.h"

#include "media/video_frame_rate.h"

#include <MediaInfo/MediaInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <bitset>
#include <vector>

namespace corvane {

std::optional<QString> MediaTrack::value(const QString& name) const {
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<int> MediaTrack::id() const {
    bool ok = false;
    const int number = values.value(media_field::kId).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QStringList MediaTrack::renditions(const QString& name) const {
    return renditionLists.value(name);
}

const MediaTrack* MediaReport::general() const {
    for (const MediaTrack& track : tracks) {
        if (track.type == QLatin1String("General"))
            return &track;
    }
    return nullptr;
}

std::vector<const MediaTrack*> MediaReport::tracksOfType(const QString& type) const {
    std::vector<const MediaTrack*> found;
    for (const MediaTrack& track : tracks) {
        if (track.type == type)
            found.push_back(&track);
    }
    return found;
}

namespace {

using MediaInfoLib::MediaInfo;

QString fromMi(const MediaInfoLib::String& text) {
    return QString::fromStdWString(text);
}
MediaInfoLib::String toMi(const QString& text) {
    return text.toStdWString();
}

// MediaInfo's complete report lists every parameter under its display name; the plain
// value and its text forms ("BitRate", "BitRate/String") share that name, while
// "StreamKindID" and "StreamKindPos" share "Stream identifier". Grouping the parameters
// the way that report's XML tags group them gives the familiar lists of other forms
// ("English", "English", "en", "eng", "en" for a language "en"). The key mirrors the
// tag: MediaInfo's XML name escaping, then case and edge underscores ignored.
QString groupKey(const QString& displayName) {
    QString key = displayName;
    if (!key.isEmpty() && key.at(0).isDigit())
        key.prepend(QLatin1Char('_'));
    static const QString kToUnderscore = QStringLiteral(" /()*,:@");
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        if (kToUnderscore.contains(c))
            escaped += QLatin1Char('_');
        else if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                 (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            escaped += c;
    }
    escaped = escaped.toLower();
    int from = 0;
    int to = escaped.size();
    while (from < to && escaped.at(from) == QLatin1Char('_'))
        ++from;
    while (to > from && escaped.at(to - 1) == QLatin1Char('_'))
        --to;
    return escaped.mid(from, to - from);
}

// The name a value is kept under: MediaInfo's parameter name without its text-form
// suffix ("Duration/String3" -> "Duration"), with the few names the program spells
// differently.
QString fieldName(const QString& parameter) {
    static const QRegularExpression textForm(QStringLiteral("/String\\d*$"));
    QString name = parameter;
    name.remove(textForm);
    if (name == QLatin1String("Channel(s)"))
        return media_field::kChannels;
    return name;
}

// MediaInfo gives an MP4 track's edit-list offset as Source_Delay and leaves Delay
// out (or at 0). For the track description that offset is the delay the user needs
// to see, so it stands in for a missing or zero Delay.
void applyContainerDelay(MediaTrack& track) {
    static const QString kSourceDelay = QStringLiteral("Source_Delay");
    const auto delay = track.value(media_field::kDelay);
    const auto sourceDelay = track.value(kSourceDelay);
    if (!sourceDelay || *sourceDelay == QLatin1String("0"))
        return;
    if (delay && *delay != QLatin1String("0"))
        return;
    track.values.insert(media_field::kDelay, *sourceDelay);
    track.renditionLists.insert(media_field::kDelay, track.renditions(kSourceDelay));
}

MediaTrack readTrack(MediaInfo& info, MediaInfoLib::stream_t kind, size_t position) {
    MediaTrack track;
    track.type = fromMi(info.Get(kind, position, L"StreamKind"));

    QHash<QString, QString> fieldOfGroup; // group key -> the name its values are kept under
    QSet<QString> takenFields;
    const size_t count = info.Count_Get(kind, position);
    for (size_t i = 0; i < count; ++i) {
        const QString text = fromMi(info.Get(kind, position, i, MediaInfoLib::Info_Text));
        if (text.isEmpty())
            continue;
        const QString parameter = fromMi(info.Get(kind, position, i, MediaInfoLib::Info_Name));
        QString displayName = fromMi(info.Get(kind, position, i, MediaInfoLib::Info_Name_Text));
        if (displayName.isEmpty())
            displayName = parameter;
        const QString key = groupKey(displayName);

        const auto known = fieldOfGroup.constFind(key);
        if (known != fieldOfGroup.constEnd()) {
            if (!known->isEmpty())
                track.renditionLists[*known].append(text);
            continue;
        }
        const QString field = fieldName(parameter);
        if (takenFields.contains(field)) {
            // Another group already owns the name; keep that group's values whole.
            fieldOfGroup.insert(key, QString());
            continue;
        }
        fieldOfGroup.insert(key, field);
        takenFields.insert(field);
        track.values.insert(field, text);
    }
    applyContainerDelay(track);
    return track;
}

} // namespace

std::optional<MediaReport> MediaInfoInspector::inspect(const QString& path) const {
    const std::atomic<bool> never{false};
    return inspectCancellable(path, never);
}

std::optional<MediaReport> MediaInfoInspector::inspectCancellable(const QString& path,
                                                                  const std::atomic<bool>& cancelled) const {
    // Only regular files: MediaInfo would also take a folder or an address
    // ("http://...") and fetch or walk it, and a FIFO would never end.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return std::nullopt;
    QFile input(file.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;

    // Its own object per call, so calls on several threads never share parser state,
    // and only options of that object ("File_..."): MediaInfo's other options are one
    // set for the whole program, so two readings of different depths at once would
    // parse with whichever was set last (a raw stream read whole came back with the
    // frames of its first pieces only). No reading ever waits for another.
    MediaInfo info;
    // Half-speed parsing reads enough for every value the program uses; full speed
    // walks whole files and takes seconds on a large MKV.
    info.Option(L"File_ParseSpeed", depth_ == Depth::HeadersOnly ? L"0"
                                    : depth_ == Depth::Full      ? L"1"
                                                                 : L"0.5");
    // The file is fed to MediaInfo in pieces rather than opened by it, so that a reader
    // whose caller gave up stops between two pieces instead of parsing to the end.
    // The name still goes in: MediaInfo tells some raw streams apart by it.
    info.Option(L"File_FileName", toMi(QDir::toNativeSeparators(file.absoluteFilePath())));
    const qint64 size = input.size();
    info.Open_Buffer_Init(static_cast<ZenLib::int64u>(size), 0);
    // Small pieces: given a whole small MP4 at once (its movie box in the same piece as
    // the samples before it), MediaInfo calls the file done before it goes back for the
    // chapter track's titles, which its own file reader, fed piece by piece, does read.
    constexpr qint64 kPiece = 16 * 1024;
    std::vector<unsigned char> buffer(kPiece);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed)) {
            info.Close();
            return std::nullopt;
        }
        const qint64 got = input.read(reinterpret_cast<char*>(buffer.data()), kPiece);
        if (got < 0)
            break;
        const std::bitset<32> status(info.Open_Buffer_Continue(buffer.data(), static_cast<size_t>(got)));
        // Bit 3: MediaInfo has all it wants.
        if (status.test(3))
            break;
        const ZenLib::int64u jump = info.Open_Buffer_Continue_GoTo_Get();
        if (jump != static_cast<ZenLib::int64u>(-1)) {
            if (static_cast<qint64>(jump) > size || !input.seek(static_cast<qint64>(jump)))
                break;
            info.Open_Buffer_Init(static_cast<ZenLib::int64u>(size), jump);
        } else if (got == 0) {
            break;
        }
    }
    info.Open_Buffer_Finalize();
    if (info.Count_Get(MediaInfoLib::Stream_General) == 0)
        return std::nullopt;

    MediaReport report;
    for (int kind = MediaInfoLib::Stream_General; kind < MediaInfoLib::Stream_Max; ++kind) {
        const auto streamKind = static_cast<MediaInfoLib::stream_t>(kind);
        const size_t count = info.Count_Get(streamKind);
        for (size_t position = 0; position < count; ++position)
            report.tracks.push_back(readTrack(info, streamKind, position));
    }
    info.Close();
    // Read here, on the reading's own thread, never where the report is used.
    if (!cancelled.load(std::memory_order_relaxed))
        addStatedFrameRates(file.absoluteFilePath(), report);
    return report;
}

} // namespace corvane

#include "media/media_report.h"

#include "media/mediainfo_library.h"
#include "media/mediainfo_reading.h"
#include "media/video_frame_rate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <bitset>
#include <cstdint>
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

// A MediaInfo object of the loaded library, through its C interface; deleted with this.
class LoadedMediaInfo : public MediaInfoAccess {
  public:
    explicit LoadedMediaInfo(const MediaInfoLibrary::Api& api) : api_(api), handle_(api.create()) {}
    ~LoadedMediaInfo() override {
        if (handle_)
            api_.destroy(handle_);
    }
    LoadedMediaInfo(const LoadedMediaInfo&) = delete;
    LoadedMediaInfo& operator=(const LoadedMediaInfo&) = delete;

    bool valid() const { return handle_ != nullptr; }
    void option(const QString& name, const QString& value) override {
        api_.option(handle_, name.toStdWString().c_str(), value.toStdWString().c_str());
    }
    void openBufferInit(qint64 size, qint64 offset) override {
        api_.openBufferInit(handle_, static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(offset));
    }
    std::size_t openBufferContinue(unsigned char* piece, std::size_t size) override {
        return api_.openBufferContinue(handle_, piece, size);
    }
    std::uint64_t openBufferContinueGoToGet() override { return api_.openBufferContinueGoToGet(handle_); }
    void openBufferFinalize() override { api_.openBufferFinalize(handle_); }
    void close() override { api_.close(handle_); }
    QString get(int kind, std::size_t stream, const QString& parameter) override {
        return text(api_.get(handle_, kind, stream, parameter.toStdWString().c_str(),
                             mediainfo_kind::kInfoText, mediainfo_kind::kInfoName));
    }
    QString get(int kind, std::size_t stream, std::size_t parameter, int info) override {
        return text(api_.getByIndex(handle_, kind, stream, parameter, info));
    }
    std::size_t count(int kind, std::size_t stream) override { return api_.count(handle_, kind, stream); }

  private:
    // Copied at once: the library keeps the text only until the next call.
    static QString text(const wchar_t* value) { return value ? QString::fromWCharArray(value) : QString(); }

    const MediaInfoLibrary::Api& api_;
    void* handle_;
};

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

MediaTrack readTrack(MediaInfoAccess& info, int kind, size_t position) {
    MediaTrack track;
    track.type = info.get(kind, position, QStringLiteral("StreamKind"));

    QHash<QString, QString> fieldOfGroup; // group key -> the name its values are kept under
    QSet<QString> takenFields;
    const size_t count = info.count(kind, position);
    for (size_t i = 0; i < count; ++i) {
        const QString text = info.get(kind, position, i, mediainfo_kind::kInfoText);
        if (text.isEmpty())
            continue;
        const QString parameter = info.get(kind, position, i, mediainfo_kind::kInfoName);
        QString displayName = info.get(kind, position, i, mediainfo_kind::kInfoNameText);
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

    // The first reading loads the library (unless the program's start already did); one
    // that finds it unusable says why, which an unreadable file alone would not tell.
    const MediaInfoLibrary::Api* api = library_->api();
    if (!api) {
        library_->reportFailure();
        return std::nullopt;
    }
    // Its own object per call, so calls on several threads never share parser state.
    LoadedMediaInfo info(*api);
    if (!info.valid())
        return std::nullopt;
    return readMediaReport(info, input, depth_, cancelled);
}

std::optional<MediaReport> readMediaReport(MediaInfoAccess& info, QFile& input,
                                           MediaInfoInspector::Depth depth,
                                           const std::atomic<bool>& cancelled) {
    // Only options of the object ("File_..."): MediaInfo's other options are one set for
    // the whole program, so two readings of different depths at once would parse with
    // whichever was set last (a raw stream read whole came back with the frames of its
    // first pieces only).
    using Depth = MediaInfoInspector::Depth;
    // Half-speed parsing reads enough for every value the program uses; full speed
    // walks whole files and takes seconds on a large MKV.
    info.option(QStringLiteral("File_ParseSpeed"), depth == Depth::HeadersOnly ? QStringLiteral("0")
                                                   : depth == Depth::Full      ? QStringLiteral("1")
                                                                               : QStringLiteral("0.5"));
    // The file is fed to MediaInfo in pieces rather than opened by it, so that a reader
    // whose caller gave up stops between two pieces instead of parsing to the end.
    // The name still goes in: MediaInfo tells some raw streams apart by it.
    const QString path = QFileInfo(input.fileName()).absoluteFilePath();
    info.option(QStringLiteral("File_FileName"), QDir::toNativeSeparators(path));
    const qint64 size = input.size();
    info.openBufferInit(size, 0);
    // Small pieces: given a whole small MP4 at once (its movie box in the same piece as
    // the samples before it), MediaInfo calls the file done before it goes back for the
    // chapter track's titles, which its own file reader, fed piece by piece, does read.
    constexpr qint64 kPiece = 16 * 1024;
    std::vector<unsigned char> buffer(kPiece);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed)) {
            info.close();
            return std::nullopt;
        }
        const qint64 got = input.read(reinterpret_cast<char*>(buffer.data()), kPiece);
        if (got < 0)
            break;
        const std::bitset<32> status(info.openBufferContinue(buffer.data(), static_cast<size_t>(got)));
        // Bit 3: MediaInfo has all it wants.
        if (status.test(3))
            break;
        const std::uint64_t jump = info.openBufferContinueGoToGet();
        if (jump != static_cast<std::uint64_t>(-1)) {
            if (jump > static_cast<std::uint64_t>(size) || !input.seek(static_cast<qint64>(jump)))
                break;
            info.openBufferInit(size, static_cast<qint64>(jump));
        } else if (got == 0) {
            break;
        }
    }
    info.openBufferFinalize();
    const auto streams = static_cast<std::size_t>(-1);
    if (info.count(mediainfo_kind::kStreamGeneral, streams) == 0)
        return std::nullopt;

    MediaReport report;
    for (int kind = mediainfo_kind::kStreamGeneral; kind < mediainfo_kind::kStreamMax; ++kind) {
        const size_t count = info.count(kind, streams);
        for (size_t position = 0; position < count; ++position)
            report.tracks.push_back(readTrack(info, kind, position));
    }
    info.close();
    // Read here, on the reading's own thread, never where the report is used.
    if (!cancelled.load(std::memory_order_relaxed))
        addStatedFrameRates(path, report);
    return report;
}

} // namespace corvane

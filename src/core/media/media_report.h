#pragma once

#include "media/mediainfo_library.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

namespace corvane {

// Names of the values the program reads. Values are MediaInfo's own text forms.
namespace media_field {
inline const QString kMenuCount = QStringLiteral("MenuCount");   // General: count of menu streams
inline const QString kAudioCount = QStringLiteral("AudioCount"); // General: count of audio streams
inline const QString kFrameRate = QStringLiteral("FrameRate");   // Video, e.g. "23.976"
inline const QString kLanguage = QStringLiteral("Language");
inline const QString kTitle = QStringLiteral("Title");
inline const QString kId = QStringLiteral("ID");
inline const QString kFormat = QStringLiteral("Format");
inline const QString kChannels = QStringLiteral("Channels"); // channel count, e.g. "6"
inline const QString kBitRate = QStringLiteral("BitRate");
inline const QString kSamplingRate = QStringLiteral("SamplingRate");
inline const QString kDuration = QStringLiteral("Duration");
// MediaInfo's Delay; when that is absent or 0, the container's Source_Delay (an MP4
// edit list, e.g. "120", or "-21" for the AAC encoder delay ffmpeg writes).
inline const QString kDelay = QStringLiteral("Delay");
// Not MediaInfo's: the frame rate a raw H.264 or HEVC stream states in its own timing
// information, added by the program's reading (see video_frame_rate.h). Empty when the
// stream states none.
inline const QString kStatedFrameRate = QStringLiteral("corvane:StatedFrameRate");
} // namespace media_field

// One track of a report: its type ("General", "Video", "Audio", "Text", "Menu", ...)
// and named values, any of which may be absent.
struct MediaTrack {
    QString type;
    QHash<QString, QString> values;
    // The other text forms MediaInfo's complete report gives under the same name,
    // in report order, duplicates kept.
    QHash<QString, QStringList> renditionLists;

    std::optional<QString> value(const QString& name) const;
    // The track's ID in its file as a number; nullopt when MediaInfo gives none or an ID
    // that is not a plain number.
    std::optional<int> id() const;
    QStringList renditions(const QString& name) const;
};

struct MediaReport {
    std::vector<MediaTrack> tracks; // MediaInfo's order, General first

    const MediaTrack* general() const;
    std::vector<const MediaTrack*> tracksOfType(const QString& type) const;
};

// Inspects a file. nullopt when the file cannot be opened: a failure callers can
// tell apart from an empty report.
class MediaInspector {
  public:
    virtual ~MediaInspector() = default;
    virtual std::optional<MediaReport> inspect(const QString& path) const = 0;
    // The same, giving up (nullopt) soon after cancelled turns true, for a reader on a
    // worker thread whose caller may stop waiting. An inspector that cannot stop early
    // reads to the end.
    virtual std::optional<MediaReport> inspectCancellable(const QString& path,
                                                          const std::atomic<bool>& cancelled) const {
        (void)cancelled;
        return inspect(path);
    }
};

// The MediaInfo library, loaded by the first reading that needs it (see
// MediaInfoLibrary). Where it cannot be loaded, every reading gives nullopt and tells the
// library's failure notice why.
class MediaInfoInspector : public MediaInspector {
  public:
    // Usual reads enough of the streams for every value the input frames use; HeadersOnly
    // reads a container's own headers, which give the tracks and their durations at a
    // fraction of the cost on a large file (raw streams then lack their duration); Full
    // walks the whole file, the one reliable count of a raw stream's frames.
    enum class Depth { Usual, HeadersOnly, Full };
    explicit MediaInfoInspector(Depth depth = Depth::Usual,
                                MediaInfoLibrary& library = MediaInfoLibrary::shared())
        : depth_(depth), library_(&library) {}

    std::optional<MediaReport> inspect(const QString& path) const override;
    std::optional<MediaReport> inspectCancellable(const QString& path,
                                                  const std::atomic<bool>& cancelled) const override;

  private:
    Depth depth_;
    MediaInfoLibrary* library_;
};

} // namespace corvane

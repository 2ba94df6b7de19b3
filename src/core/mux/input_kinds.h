#pragma once

#include "media/media_report.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

// The frames a file can go to.
enum class InputKind { Video, Audio, Subtitle, Chapter };

// The extensions a frame accepts, in either case ("Film.MKV"); the one list of them.
const QStringList& acceptedExtensions(InputKind kind);
bool acceptsFile(InputKind kind, const QString& path);

// Whether a video file is a raw elementary stream (".264", ".hevc", ".m2v", ...), whose
// frames carry no times: the muxer times them by the frame rate the command gives. A
// container's video is timed by the container, so it needs no rate.
bool isRawVideoStream(const QString& path);

// Whether a file goes to the video frame: one only the video frame takes, or one both
// the video and the audio frame take (".mp4") that holds a video track or cannot be
// read. inspect is asked only about the latter.
bool isVideoFile(const QString& path,
                 const std::function<std::optional<MediaReport>(const QString&)>& inspect);

// Where the files of one drop go, in the order they are taken: the video first, so
// the other frames are unlocked when their files arrive.
struct DropPlan {
    std::optional<QString> video;
    QStringList audio;
    QStringList subtitles;
    QStringList chapters;
    QStringList refused; // no frame takes them
};

// Sorts dropped files by kind. The first file a video frame takes becomes the video;
// a file both the video and the audio frame take (".mp4") is the video only when it
// holds a video track or cannot be read. inspect is asked only about such files.
DropPlan planDrop(const QStringList& paths,
                  const std::function<std::optional<MediaReport>(const QString&)>& inspect);

} // namespace corvane

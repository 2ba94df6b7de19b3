#pragma once

#include <QString>
#include <optional>

namespace corvane {

// Opens a media file with FFmpeg's demuxer, as players built on it (mpv, VLC, Kodi,
// browsers' FFmpeg back-ends) do: the reason it cannot, or nullopt when it opens and
// every audio and video stream has a codec the demuxer names. Reads the file's index,
// not its media, so it stays quick on a large file.
std::optional<QString> demuxerOpenFault(const QString& path);

} // namespace corvane

#pragma once

#include <QString>

#include "media/media_report.h"

namespace corvane {

// The frame rate the program takes for a video track, as text such as "23.976". For a
// raw H.264 or HEVC stream it is the rate the stream's own timing information states:
// MediaInfo estimates such streams from their pictures and can be far off (a 59.94 fps
// x264 stream without B-frames reads as 119.880). Otherwise, and for a stream that
// states no timing, MediaInfo's frame rate; empty when neither has one.
QString videoFrameRate(const QString& path, const MediaTrack& track);

} // namespace corvane

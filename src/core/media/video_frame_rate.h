#pragma once

#include <QString>

#include "media/media_report.h"

namespace corvane {

// The frame rate the program takes for a video track, as text such as "23.976". For a
// raw H.264 or HEVC stream it is the rate the stream's own timing information states:
// MediaInfo estimates such streams from their pictures and can be far off (a 59.94 fps
// x264 stream without B-frames reads as 119.880). Otherwise, and for a stream that
// states no timing, MediaInfo's frame rate; empty when neither has one.
//
// The stated rate is read where the report is made (addStatedFrameRates, on the reading's
// own thread), so taking the rate from a report never touches the file.
QString videoFrameRate(const MediaTrack& track);
// The same for a report that may not carry the stated rate yet: reads it from the file
// when the track is a raw stream's.
QString videoFrameRate(const QString& path, const MediaTrack& track);

// Adds the rate a raw H.264 or HEVC stream states (media_field::kStatedFrameRate) to its
// video track; reads the stream's first megabyte, and only for a raw stream: in a
// container the rate is the container's.
void addStatedFrameRates(const QString& path, MediaReport& report);

} // namespace corvane

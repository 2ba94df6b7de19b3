#pragma once

// Matroska names its tracks by track number (TrackNumber in each TrackEntry), and that
// number is the track ID MediaInfo shows, so what a "#N" selector holds. FFmpeg's
// Matroska reader numbers its streams 0, 1, 2... in TrackEntry order and keeps the
// track numbers to itself; they are read here from the Tracks element, in order, with
// each track's type so that a track FFmpeg skips cannot shift the others.

#include <cstdint>
#include <string>
#include <vector>

namespace mp4mux {

struct MatroskaTrack {
    uint64_t number = 0;
    int type = 0;              // 1 video, 2 audio, 0x11 subtitle, others as stored
    std::string codecId;       // "V_MPEG4/ISO/AVC", "S_TEXT/WEBVTT"...
    uint64_t codecDelayNs = 0; // CodecDelay: what the decoder drops at the start (Opus pre-skip)
    bool encrypted = false;    // a ContentEncoding of the track encrypts its frames
};

// The TrackEntry list of the first Tracks element before the first cluster. Empty when
// the file is not Matroska/WebM or its tracks cannot be read.
std::vector<MatroskaTrack> readMatroskaTracks(const std::string& path);

// The Matroska track type that goes with an FFmpeg media type (0 for none).
int matroskaTrackType(int avMediaType);

} // namespace mp4mux

#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"

#include <vector>

namespace corvane {

// What a file offers as video, from its MediaInfo report.
struct VideoTrackCheck {
    // The video tracks that can be chosen, in the file's order, by the ID the muxer's
    // "#N" selector names (MP4/MOV track ID, Matroska track number, transport stream
    // PID). A single video track without an ID (a raw stream) is track 1; of several,
    // one without an ID is left out, since a guessed selector could mux another track.
    std::vector<TrackChoice> choices;
    int tracksWithoutId = 0;
};
VideoTrackCheck checkVideoTracks(const MediaReport& report);

// The video track with this ID, or the only video track when the file has one; nullptr
// when the file has none such.
const MediaTrack* videoTrackOf(const MediaReport& report, int id);

// Whether the file carries chapters that can be imported with it. MediaInfo reports a
// transport stream's program table as a "Menu" too; such a menu lists no chapter times
// and is no chapter list. Other containers' menus are their chapters.
bool holdsChapters(const MediaReport& report);

} // namespace corvane

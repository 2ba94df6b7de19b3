#pragma once

// Picks the source for one "-add" input among the video, audio and text sources.

#include <memory>
#include <string>

#include "common/add_argument_parser.h"
#include "common/track_settings.h"
#include "sources/track_source.h"

namespace mp4mux {

// The kind of source an input needs: text tracks by extension, the rest by content
// (see input_kind.h). nullptr with error set for an input the muxer cannot take.
// videoRate is the rate of the video added before, for subtitles counted in frames.
std::unique_ptr<TrackSource> makeTrackSource(const AddArgument& argument, const TrackSettings& settings,
                                             std::string& error, AVRational videoRate = AVRational{0, 1});

} // namespace mp4mux

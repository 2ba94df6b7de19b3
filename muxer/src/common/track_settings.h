#pragma once

// What one "-add" asks of its tracks, checked and in usable form.

#include <cstdint>
#include <optional>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

#include "common/add_argument_parser.h"

namespace mp4mux {

enum class DolbyVisionProfile { Profile5, Profile8Hdr10, Profile8Bt709 };

struct TrackSettings {
    std::optional<std::string> title;    // the handler name; empty is a valid title
    std::optional<std::string> language; // three lower-case letters
    std::optional<AVRational> fps;       // timing of raw video
    int64_t delayMs = 0;
    std::optional<int> trackId;
    std::optional<DolbyVisionProfile> dolbyVision;
    bool dropHdrMetadata = false;
};

// Frame rate text: "23.976", "29.97", "59.94" and the like are the NTSC rates
// (N*1000/1001); other decimals and "N/D" are taken exactly.
bool parseFrameRate(const std::string& text, AVRational& out);

// Checks every option of the argument. Returns false with a one-line reason.
bool resolveTrackSettings(const AddArgument& argument, TrackSettings& out, std::string& error);

// Dolby Vision level for a picture size and rate (the smallest level whose limits hold).
int dolbyVisionLevel(int width, int height, AVRational fps);

} // namespace mp4mux

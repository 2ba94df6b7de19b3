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
    // ":disable": the track is in the file but not enabled, so players do not pick it
    // first. ":group=N": the alternate group, tracks of which a player plays one.
    bool disabled = false;
    std::optional<int> alternateGroup;
    // ":txtflags=": the display flags of a timed text track's sample entry. The two
    // top bits say that some and all of its cues are forced.
    std::optional<uint32_t> textDisplayFlags;
};

inline constexpr uint32_t kSomeSamplesForced = 0x40000000;
inline constexpr uint32_t kAllSamplesForced = 0x80000000;

// Frame rate text: "23.976", "29.97", "59.94" and the like are the NTSC rates
// (N*1000/1001); other decimals and "N/D" are taken exactly.
bool parseFrameRate(const std::string& text, AVRational& out);

// Checks every option of the argument. Returns false with a one-line reason.
bool resolveTrackSettings(const AddArgument& argument, TrackSettings& out, std::string& error);

// Dolby Vision level for a picture size and rate (the smallest level whose limits hold).
int dolbyVisionLevel(int width, int height, AVRational fps);

} // namespace mp4mux

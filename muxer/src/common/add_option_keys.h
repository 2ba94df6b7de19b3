#pragma once

// The options an "-add" argument takes after its path, as one list: the muxer's parser
// and its help read it, and so can anything that forms or checks such an argument (a
// title holding one of these texts would be read as an option). Plain C++ with no
// dependencies, so code outside the muxer can include it.

#include <cstddef>

namespace mp4mux {

struct AddOptionKey {
    const char* text;  // as written in the argument, ":key=" or ":flag"
    bool takesValue;   // false for a flag, whose value must stay empty
    const char* usage; // "TEXT" and the like, for the help; empty for a flag
    const char* help;  // one line of the help; "\n" starts a continuation line
};

inline constexpr AddOptionKey kAddOptionKeys[] = {
    {":name=", true, "TEXT", "track title (handler name); may contain \":\""},
    {":lang=", true, "XXX", "ISO 639-2 language code"},
    {":fps=", true, "RATE",
     "frame rate of a raw video stream (23.976, 25, 30000/1001, ...);\n"
     "without it, the rate an H.264/HEVC stream states, else 25;\n"
     "for MicroDVD subtitles, the rate their frames count in"},
    {":delay=", true, "MS", "start the track MS milliseconds later (negative: earlier)"},
    {":ID=", true, "N", "track ID in the output"},
    {":dv-profile=", true, "P", "Dolby Vision configuration: 5, 8.hdr10 or 8.bt709"},
    {":hdr=", true, "none", "leave out mastering display and light level metadata"},
    {":disable", false, "", "the track is stored but not enabled: players do not pick it first"},
    {":group=", true, "N", "alternate group N: a player plays one track of a group"},
    {":txtflags=", true, "FLAGS",
     "display flags of a text track (0x... or decimal); 0xC0000000 marks\n"
     "every cue forced: players show the track without being asked"},
};

inline constexpr std::size_t kAddOptionKeyCount = sizeof(kAddOptionKeys) / sizeof(kAddOptionKeys[0]);

} // namespace mp4mux

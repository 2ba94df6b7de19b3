// Drives the "-add" argument parser with arbitrary text. The first input byte picks
// which prefixes of the text count as existing files, so every split is reachable.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/add_argument_parser.h"
#include "cli/track_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mask = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto exists = [&](const std::string& path) {
        if (path.size() > text.size() || text.compare(0, path.size(), path) != 0)
            __builtin_trap(); // a path is always a prefix of the argument
        return ((mask >> (path.size() % 8)) & 1) != 0;
    };
    mp4mux::AddArgument arg;
    std::string error;
    if (mp4mux::parseAddArgument(text, exists, arg, error)) {
        if (arg.path.empty())
            __builtin_trap();
        mp4mux::TrackSettings settings;
        mp4mux::resolveTrackSettings(arg, settings, error);
    } else if (error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    AVRational r{0, 1};
    if (mp4mux::parseFrameRate(text, r) && (r.num <= 0 || r.den <= 0))
        __builtin_trap();
    return 0;
}

#pragma once

// Ogg names its logical streams by serial number, and that number is the track ID
// MediaInfo shows (and so what a "#N" selector holds). FFmpeg's Ogg reader keeps the
// serials to itself, but it makes one stream per beginning-of-stream page, in file
// order; the serials of those pages, read here, line up with FFmpeg's streams.

#include <cstdint>
#include <string>
#include <vector>

namespace mp4mux {

// Serial numbers of the beginning-of-stream pages at the head of the file, in order.
// Empty when the file does not start with Ogg pages.
std::vector<uint32_t> readOggSerials(const std::string& path);

} // namespace mp4mux

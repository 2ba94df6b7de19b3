#pragma once

// Renames one track's sample entry in a written MP4 file in place (the four letters
// of its type; the entry keeps its size and contents). FFmpeg's writer names HEVC
// entries "hev1" or "hvc1" only, while a Dolby Vision profile 5 track must be "dvh1" or
// "dvhe" for players to take it.

#include <cstdint>
#include <string>

namespace mp4mux {

// fd: the file, open for reading and writing. Returns false with error set when the
// track or its entry cannot be found.
bool renameSampleEntry(int fd, uint32_t trackId, const char (&type)[5], std::string& error);

} // namespace mp4mux

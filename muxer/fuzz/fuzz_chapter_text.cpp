// Drives the OGG chapter text parser; what it accepts must survive a round trip
// through the writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<mp4mux::ChapterEntry> chapters;
    std::string error;
    if (!mp4mux::parseOggChapters(text, chapters, error))
        return 0;
    const std::string again = mp4mux::formatOggChapters(chapters);
    std::vector<mp4mux::ChapterEntry> reparsed;
    if (!mp4mux::parseOggChapters(again, reparsed, error))
        __builtin_trap();
    if (reparsed.size() != chapters.size())
        __builtin_trap();
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (reparsed[i].startMs != chapters[i].startMs || reparsed[i].name != chapters[i].name)
            __builtin_trap();
    }
    return 0;
}

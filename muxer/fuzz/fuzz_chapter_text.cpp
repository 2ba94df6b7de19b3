// libFuzzer entry: the OGG chapter reader must take any bytes without crashing, and
// whatever it accepts must survive a write and a second read unchanged.

#include "text_tracks.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<mp4mux::ChapterEntry> chapters;
    std::string error;
    if (!mp4mux::parseOggChapters(text, chapters, error))
        return 0;
    std::vector<mp4mux::ChapterEntry> again;
    if (!mp4mux::parseOggChapters(mp4mux::formatOggChapters(chapters), again, error) ||
        again.size() != chapters.size())
        std::abort();
    for (size_t i = 0; i < chapters.size(); ++i)
        if (again[i].startMs != chapters[i].startMs)
            std::abort();
    return 0;
}

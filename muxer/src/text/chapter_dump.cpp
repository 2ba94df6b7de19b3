// "-dump-chap-ogg": the chapters of a media file written as OGG chapter text.

#include "common/text_file.h"
#include "text/text_tracks.h"

#include <iostream>

namespace mp4mux {

// Returns the process exit status. It is 1 when the output is the input, the chapters cannot be
// read or the file cannot be written. It is 0 both after writing and when the input has no
// chapters; in that case the output path is never written.
int dumpChaptersOgg(const std::string& inPath, const std::string& outPath) {
    if (sameExistingFile(inPath, outPath)) {
        std::cerr << "Error: the chapter file \"" << outPath
                  << "\" is the input itself; choose another output" << std::endl;
        return 1;
    }
    std::vector<ChapterEntry> chapters;
    std::string error;
    if (!readContainerChapters(inPath, chapters, error)) {
        std::cerr << "Error: " << error << std::endl;
        return 1;
    }
    if (chapters.empty()) {
        std::cerr << "No chapters found in \"" << inPath << "\"; nothing written" << std::endl;
        return 0;
    }
    // formatOggChapters numbers chapters from 01 in list order, so the file follows the order that
    // readContainerChapters returned.
    if (!replaceFileAtomically(outPath, formatOggChapters(chapters), error)) {
        std::cerr << "Error: " << error << std::endl;
        return 1;
    }
    std::cerr << "Wrote " << chapters.size() << " chapters to \"" << outPath << "\"" << std::endl;
    return 0;
}

} // namespace mp4mux

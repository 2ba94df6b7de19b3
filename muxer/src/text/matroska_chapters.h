#pragma once

// Matroska XML chapter files (what mkvextract writes by default) to the chapter list.

#include <string>
#include <vector>

#include "text/text_tracks.h"

namespace mp4mux {

// The visible, enabled top-level chapters of the first edition (the chapters inside a
// chapter are left out), by start time; each takes the first name it has. False with a
// one-line reason.
bool parseMatroskaXmlChapters(const std::string& bytes, std::vector<ChapterEntry>& out, std::string& error);

} // namespace mp4mux

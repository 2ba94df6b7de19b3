#pragma once

// Chapters in the output MP4. FFmpeg's MP4 writer puts them in two forms from the
// output's chapter list: a chapter text track, laid out when the header is written, and
// the Nero chapter list, written with the index at the end.

#include <vector>

#include "text/text_tracks.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace mp4mux {

// Before the header: the chapters, the last one ending at endMs. When the first chapter
// starts after 0, an untitled lead-in chapter from 0 comes first, so the chapter track
// starts with an empty sample instead of showing the first chapter from 0.
void addChapters(AVFormatContext* oc, const std::vector<ChapterEntry>& entries, int64_t endMs);

// Samples of the chapter track for these chapters: one each, and the lead-in.
size_t chapterTrackSamples(const std::vector<ChapterEntry>& entries);

// After the header: takes the lead-in out again, so the Nero chapter list holds only the
// chapters given.
void removeChapterLeadIn(AVFormatContext* oc);

} // namespace mp4mux

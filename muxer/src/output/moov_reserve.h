#pragma once

// The index (moov) goes at the front of the file so that it plays as soon as its first
// bytes arrive. The writer reserves room for it before the first sample, so the size
// is worked out from what is known before writing: the number of samples per track.
// The bound is per sample the largest entry every sample table can take (size, time,
// composition offset, sync flag, chunk map and 64-bit chunk offset, each sample its
// own chunk), so a reserve from exact counts always holds the index.

#include <cstdint>
#include <vector>

namespace mp4mux {

struct IndexedTrack {
    bool video = false;
    int64_t samples = 0;
    bool samplesKnown = false; // false: samples is an estimate from the duration
    int64_t headerBytes = 0;   // codec configuration and side data copied into the index
};

// Bytes the index can take at most for these tracks and chapters.
int64_t moovUpperBound(const std::vector<IndexedTrack>& tracks, int64_t chapters, int64_t chapterTextBytes);

// The room to reserve: the bound with a margin where sample counts are estimates.
int64_t moovReserve(const std::vector<IndexedTrack>& tracks, int64_t chapters, int64_t chapterTextBytes);

} // namespace mp4mux

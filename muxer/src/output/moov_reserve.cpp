#include "output/moov_reserve.h"

namespace mp4mux {

namespace {

// stsz 4 + stts 8 + stsc 12 + co64 8; video adds ctts 8, stss 4 and sdtp 1.
constexpr int64_t kBytesPerSample = 32;
constexpr int64_t kVideoBytesPerSample = kBytesPerSample + 13;
// tkhd, mdia, hdlr, minf, stsd and the rest of one track's fixed boxes, generously.
constexpr int64_t kBytesPerTrack = 2048;
// ftyp aside: mvhd, udta, the free box that pads the reserve, and slack.
constexpr int64_t kFixedBytes = 8192;

} // namespace

int64_t moovUpperBound(const std::vector<IndexedTrack>& tracks, int64_t chapters, int64_t chapterTextBytes) {
    int64_t bytes = kFixedBytes;
    for (const IndexedTrack& t : tracks)
        bytes +=
            kBytesPerTrack + t.headerBytes + t.samples * (t.video ? kVideoBytesPerSample : kBytesPerSample);
    if (chapters > 0) // the chapter list in udta and the chapter text track
        bytes += kBytesPerTrack + chapters * (kBytesPerSample + 16) + 2 * chapterTextBytes;
    return bytes;
}

int64_t moovReserve(const std::vector<IndexedTrack>& tracks, int64_t chapters, int64_t chapterTextBytes) {
    std::vector<IndexedTrack> padded = tracks;
    for (IndexedTrack& t : padded) {
        // A count read from the duration may be short by a variable bit rate or a
        // wrong header; a quarter more and a few hundred samples cover the usual cases.
        if (!t.samplesKnown)
            t.samples = t.samples + t.samples / 4 + 256;
    }
    return moovUpperBound(padded, chapters, chapterTextBytes);
}

} // namespace mp4mux

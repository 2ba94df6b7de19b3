/*
 * Reads Matroska track headers straight from the file, without FFmpeg. readMatroskaTracks checks
 * the EBML header, then walks the Segment's top-level children up to the first Tracks element,
 * which it reads whole into memory. parseTracks decodes each TrackEntry from that copy. One Reader
 * serves both steps, reading element IDs and sizes from a FILE or from a byte vector; positions,
 * and so bounds checks, exist only in memory. Malformed structure ends the walk early: before
 * Tracks this gives an empty list, inside it the entries read so far.
 */
#include "sources/matroska_tracks.h"

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavutil/avutil.h>
}

namespace mp4mux {

namespace {

constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackType = 0x83;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kCodecDelay = 0x56AA;
constexpr uint32_t kContentEncodings = 0x6D80;
constexpr uint32_t kContentEncoding = 0x6240;
constexpr uint32_t kContentEncodingType = 0x5033;
constexpr uint32_t kContentEncryption = 0x5035;
// A codec ID is a short ASCII name ("S_TEXT/WEBVTT"); a longer one is not read.
constexpr uint64_t kMaxCodecIdBytes = 64;
// What Reader::size returns when all the size value bits are set, EBML's mark for an element of
// unknown length. Nothing with this size can be skipped or bounded.
constexpr uint64_t kUnknownSize = ~uint64_t(0);
// Track headers are small; a larger Tracks element is a broken file, not one to read.
constexpr uint64_t kMaxTracksBytes = 16u << 20;
// Elements of the segment looked at before giving up on finding its tracks.
constexpr int kMaxTopElements = 4096;

// Reads EBML element heads from a file or from an element's bytes held in memory.
class Reader {
  public:
    explicit Reader(FILE* f) : file_(f) {}
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(&bytes) {}

    // IDs keep their length-marker bits, so they compare directly with the constants above
    // (kTrackEntry is one byte, kEbmlHeader four). The count of leading zero bits in the first
    // byte gives the length. A zero first byte or a length over 4 is rejected.
    bool id(uint32_t& out) {
        const int first = get();
        if (first == EOF || first == 0)
            return false;
        int length = 1;
        while (length <= 4 && !(first & (0x80 >> (length - 1))))
            ++length;
        if (length > 4)
            return false;
        out = uint32_t(first);
        for (int i = 1; i < length; ++i) {
            const int c = get();
            if (c == EOF)
                return false;
            out = out << 8 | uint32_t(c);
        }
        return true;
    }
    // Sizes run up to 8 bytes, with the marker bit masked off. Examples: 0x81 is length 1, value
    // 1; 0x40 0x02 is length 2, value 2. 0xFF alone has every value bit set and gives
    // kUnknownSize.
    bool size(uint64_t& out) {
        const int first = get();
        if (first == EOF || first == 0)
            return false;
        int length = 1;
        while (!(first & (0x80 >> (length - 1))))
            ++length;
        uint64_t value = uint64_t(first) & (0xFFu >> length);
        bool allOnes = value == (0xFFu >> length);
        for (int i = 1; i < length; ++i) {
            const int c = get();
            if (c == EOF)
                return false;
            value = value << 8 | uint64_t(c);
            allOnes = allOnes && c == 0xFF;
        }
        out = allOnes ? kUnknownSize : value;
        return true;
    }
    // Unknown sizes cannot be skipped. In memory a skip must stay inside the vector. On a file it
    // seeks relative to the current position, so overrunning the end shows up only at the next
    // failed read.
    bool skip(uint64_t bytes) {
        if (bytes == kUnknownSize)
            return false;
        if (bytes_) {
            if (bytes > bytes_->size() - pos_)
                return false;
            pos_ += size_t(bytes);
            return true;
        }
        return bytes < uint64_t(INT64_MAX / 2) && std::fseek(file_, long(bytes), SEEK_CUR) == 0;
    }
    bool read(unsigned char* out, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const int c = get();
            if (c == EOF)
                return false;
            out[i] = static_cast<unsigned char>(c);
        }
        return true;
    }
    // pos_ advances only when reading from a byte vector, so callers use this only with the
    // in-memory form.
    size_t position() const { return pos_; } // in memory only

  private:
    int get() {
        if (bytes_)
            return pos_ < bytes_->size() ? (*bytes_)[pos_++] : EOF;
        return std::fgetc(file_);
    }
    FILE* file_ = nullptr;
    const std::vector<unsigned char>* bytes_ = nullptr;
    size_t pos_ = 0;
};

// Reads up to 8 bytes as an unsigned big-endian integer; an empty element gives 0.
uint64_t bigEndian(const unsigned char* data, uint64_t size) {
    uint64_t v = 0;
    for (uint64_t i = 0; i < size && i < 8; ++i)
        v = v << 8 | data[i];
    return v;
}

// Whether the ContentEncodings element at the reader (of size bytes) encrypts the
// frames: an encoding of type 1 or with ContentEncryption settings.
bool encryptsFrames(Reader& r, uint64_t size, size_t limit) {
    // limit is the end of the enclosing TrackEntry. A ContentEncodings element of unknown size, or
    // one that would run past limit, counts as not encrypting.
    if (size == kUnknownSize || size > limit - r.position())
        return false;
    const size_t end = r.position() + size_t(size);
    bool encrypted = false;
    uint32_t id = 0;
    uint64_t childSize = 0;
    // ContentEncoding children are entered and everything else is skipped. A read failure stops
    // the scan and keeps what was found so far.
    while (r.position() < end && r.id(id) && r.size(childSize)) {
        if (id == kContentEncoding) {
            if (childSize == kUnknownSize || r.position() > end || childSize > end - r.position())
                break;
            const size_t encodingEnd = r.position() + size_t(childSize);
            uint32_t innerId = 0;
            uint64_t innerSize = 0;
            while (r.position() < encodingEnd && r.id(innerId) && r.size(innerSize)) {
                // The presence of ContentEncryption marks encryption whatever it holds; the
                // element itself is then skipped by the else branch.
                if (innerId == kContentEncryption)
                    encrypted = true;
                // A ContentEncodingType of 1 means encryption (0 is compression). A value wider
                // than 8 bytes is skipped unread.
                if (innerId == kContentEncodingType && innerSize <= 8) {
                    unsigned char bytes[8];
                    if (!r.read(bytes, size_t(innerSize)))
                        break;
                    encrypted = encrypted || bigEndian(bytes, innerSize) == 1;
                } else if (!r.skip(innerSize)) {
                    break;
                }
            }
        } else if (!r.skip(childSize)) {
            break;
        }
    }
    return encrypted;
}

// Only TrackEntry elements produce tracks. Each entry is pushed even if reading its children stops
// early, so unread fields keep MatroskaTrack's defaults and the list stays in file order.
std::vector<MatroskaTrack> parseTracks(const std::vector<unsigned char>& body) {
    std::vector<MatroskaTrack> tracks;
    Reader r(body);
    uint32_t id = 0;
    uint64_t size = 0;
    while (r.id(id) && r.size(size)) {
        if (id != kTrackEntry) {
            if (!r.skip(size))
                break;
            continue;
        }
        // An entry of unknown size, or larger than what is left of the body, ends the list.
        if (size == kUnknownSize || size > body.size() - r.position())
            break;
        const size_t end = r.position() + size_t(size);
        MatroskaTrack track;
        uint32_t childId = 0;
        uint64_t childSize = 0;
        while (r.position() < end && r.id(childId) && r.size(childSize)) {
            // These three are unsigned integers of at most 8 bytes; a wider one falls through to
            // the final skip.
            if ((childId == kTrackNumber || childId == kTrackType || childId == kCodecDelay) &&
                childSize <= 8) {
                unsigned char bytes[8];
                if (!r.read(bytes, size_t(childSize)))
                    break;
                const uint64_t value = bigEndian(bytes, childSize);
                if (childId == kTrackNumber)
                    track.number = value;
                else if (childId == kTrackType)
                    track.type = int(value);
                else
                    track.codecDelayNs = value;
            } else if (childId == kContentEncodings) {
                // Whatever encryptsFrames consumed, the reader is moved to the end of
                // ContentEncodings so the next child starts in the right place. Having read past
                // that end stops this entry.
                const size_t at = r.position();
                if (at > end || childSize == kUnknownSize || childSize > end - at)
                    break;
                track.encrypted = encryptsFrames(r, childSize, end);
                if (r.position() > at + size_t(childSize))
                    break;
                r.skip(at + size_t(childSize) - r.position());
            } else if (childId == kCodecId && childSize <= kMaxCodecIdBytes) {
                unsigned char bytes[kMaxCodecIdBytes];
                if (!r.read(bytes, size_t(childSize)))
                    break;
                track.codecId.assign(reinterpret_cast<const char*>(bytes), size_t(childSize));
                // Trailing zero bytes padding the string are dropped, so codec IDs compare as
                // plain text.
                while (!track.codecId.empty() && track.codecId.back() == '\0')
                    track.codecId.pop_back();
            } else if (!r.skip(childSize)) {
                break;
            }
        }
        tracks.push_back(track);
        // Realigns to the entry's end for the next TrackEntry; having read past it ends the whole
        // list.
        if (r.position() > end)
            break;
        r.skip(end - r.position());
    }
    return tracks;
}

} // namespace

// The unique_ptr closes the file on every return.
std::vector<MatroskaTrack> readMatroskaTracks(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return {};
    Reader r(file.get());
    uint32_t id = 0;
    uint64_t size = 0;
    // The file must begin with the EBML header and then a Segment. The Segment's own size is read
    // but not used, since its children are walked one by one.
    if (!r.id(id) || id != kEbmlHeader || !r.size(size) || !r.skip(size))
        return {};
    if (!r.id(id) || id != kSegment || !r.size(size))
        return {};
    // Tracks must come before the first Cluster and within kMaxTopElements children; other
    // elements before it are skipped by their size.
    for (int i = 0; i < kMaxTopElements && r.id(id) && r.size(size); ++i) {
        if (id == kCluster)
            break;
        if (id == kTracks) {
            // A Tracks element of unknown or oversized length gives an empty list rather than a
            // partial one.
            if (size == kUnknownSize || size > kMaxTracksBytes)
                return {};
            std::vector<unsigned char> body(static_cast<size_t>(size));
            if (std::fread(body.data(), 1, body.size(), file.get()) != body.size())
                return {};
            return parseTracks(body);
        }
        if (!r.skip(size))
            break;
    }
    return {};
}

// The values are Matroska TrackType codes, the same scale as MatroskaTrack::type, so FFmpeg
// streams can be paired with entries by type.
int matroskaTrackType(int avMediaType) {
    switch (avMediaType) {
    case AVMEDIA_TYPE_VIDEO:
        return 1;
    case AVMEDIA_TYPE_AUDIO:
        return 2;
    case AVMEDIA_TYPE_SUBTITLE:
        return 0x11;
    default:
        return 0;
    }
}

} // namespace mp4mux

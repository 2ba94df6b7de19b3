/*
 * Renames a track's sample entry by first walking the file's top-level box headers with pread to
 * find the moov box, then reading the whole moov into memory. It parses the track boxes in that
 * copy to find the one whose tkhd carries trackId, descends to its stsd, and overwrites just the
 * four type bytes of the first entry on disk with pwrite.
 */
#include "output/sample_entry_patch.h"

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mp4mux {

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t be64(const uint8_t* p) {
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}

// Offsets are positions in the buffer passed to children(), not in the file.
struct Box {
    uint64_t start = 0; // of the header
    uint64_t body = 0;  // of the contents
    uint64_t end = 0;
    char type[5] = {};
};

// The boxes directly inside [begin, end) of the buffer.
std::vector<Box> children(const std::vector<uint8_t>& data, uint64_t begin, uint64_t end) {
    std::vector<Box> boxes;
    uint64_t pos = begin;
    while (pos + 8 <= end) {
        Box b;
        b.start = pos;
        uint64_t size = be32(&data[pos]);
        std::memcpy(b.type, &data[pos + 4], 4);
        b.body = pos + 8;
        // A 64-bit size with no room for its 8 bytes leaves size at 1, which the next check
        // rejects.
        if (size == 1 && pos + 16 <= end) {
            size = be64(&data[pos + 8]);
            b.body = pos + 16;
        } else if (size == 0) {
            size = end - pos;
        }
        // A size smaller than its own header or reaching past the parent stops the walk, leaving
        // later boxes unlisted; e.g. size 4 at pos 0 gives 4 < 8.
        if (size < b.body - pos || pos + size > end)
            break;
        b.end = pos + size;
        boxes.push_back(b);
        pos = b.end;
    }
    return boxes;
}

std::optional<Box> child(const std::vector<Box>& boxes, const char* type) {
    for (const Box& b : boxes)
        if (std::memcmp(b.type, type, 4) == 0)
            return b;
    return std::nullopt;
}

bool readAt(int fd, uint64_t offset, void* into, size_t size) {
    auto* p = static_cast<uint8_t*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, off_t(offset));
        // Zero at end of file and -1 on error both fail; short reads continue from where they
        // stopped.
        if (n <= 0)
            return false;
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool renameSampleEntry(int fd, uint32_t trackId, const char (&type)[5], std::string& error) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = "cannot read the output back";
        return false;
    }
    const uint64_t fileSize = uint64_t(st.st_size);
    // Find the index among the top-level boxes.
    uint64_t pos = 0;
    uint64_t moovStart = 0, moovSize = 0;
    while (pos + 8 <= fileSize) {
        uint8_t header[16];
        if (!readAt(fd, pos, header, 8))
            break;
        uint64_t size = be32(header);
        if (size == 1 && readAt(fd, pos + 8, header + 8, 8))
            size = be64(header + 8);
        else if (size == 0)
            size = fileSize - pos;
        // Also stops when the 64-bit size could not be read (size stays 1), so pos always advances
        // by at least 8.
        if (size < 8)
            break;
        if (std::memcmp(header + 4, "moov", 4) == 0) {
            moovStart = pos;
            moovSize = size;
            break;
        }
        pos += size;
    }
    std::vector<uint8_t> moov(static_cast<size_t>(moovSize));
    // moovSize stays 0 when the walk ended without meeting a moov box.
    if (moovSize == 0 || !readAt(fd, moovStart, moov.data(), moov.size())) {
        error = "cannot find the index of the output";
        return false;
    }
    for (const Box& trak : children(moov, 8, moov.size())) {
        if (std::memcmp(trak.type, "trak", 4) != 0)
            continue;
        const std::vector<Box> inTrak = children(moov, trak.body, trak.end);
        const std::optional<Box> tkhd = child(inTrak, "tkhd");
        if (!tkhd || tkhd->body + 24 > tkhd->end)
            continue;
        const bool v1 = moov[tkhd->body] == 1;
        // Version and flags take 4 bytes, then two times of 4 bytes each (8 each in version 1), so
        // the ID sits at body+12, or body+20 for version 1.
        const uint64_t idAt = tkhd->body + 4 + (v1 ? 16 : 8);
        if (idAt + 4 > tkhd->end || be32(&moov[idAt]) != trackId)
            continue;
        std::optional<Box> box = child(inTrak, "mdia");
        // Once one level is missing, box stays empty through the remaining steps.
        for (const char* inside : {"minf", "stbl", "stsd"})
            if (box)
                box = child(children(moov, box->body, box->end), inside);
        const std::optional<Box>& stsd = box;
        // The first entry follows the version, flags and entry count.
        if (!stsd || stsd->body + 16 > stsd->end) {
            error = "cannot find the sample entry of track " + std::to_string(trackId) + " in the output";
            return false;
        }
        // Version/flags (4) and entry count (4) precede the entry, whose size field (4) precedes
        // its type; moovStart turns the buffer offset into a file offset.
        const uint64_t entryType = moovStart + stsd->body + 8 + 4;
        if (::pwrite(fd, type, 4, off_t(entryType)) != 4) {
            error = "cannot write the output";
            return false;
        }
        // Only the first track with a matching ID is changed.
        return true;
    }
    error = "cannot find track " + std::to_string(trackId) + " in the index of the output";
    return false;
}

} // namespace mp4mux

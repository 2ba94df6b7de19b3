#include "sources/ogg_serials.h"

#include <cstdio>
#include <cstring>

namespace mp4mux {

namespace {

constexpr int kHeaderBytes = 27;
constexpr uint8_t kBeginOfStream = 0x02;
// The headers of a file's streams all come first; no file needs more pages for them.
constexpr int kMaxPages = 1024;

} // namespace

std::vector<uint32_t> readOggSerials(const std::string& path) {
    std::vector<uint32_t> serials;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return serials;
    uint8_t header[kHeaderBytes];
    uint8_t lacing[255];
    for (int page = 0; page < kMaxPages; ++page) {
        if (std::fread(header, 1, kHeaderBytes, f) != kHeaderBytes || std::memcmp(header, "OggS", 4) != 0)
            break;
        const int segments = header[26];
        if (std::fread(lacing, 1, size_t(segments), f) != size_t(segments))
            break;
        // Beginning-of-stream pages of a (multiplexed) file precede its data pages.
        if (!(header[5] & kBeginOfStream))
            break;
        serials.push_back(uint32_t(header[14]) | uint32_t(header[15]) << 8 | uint32_t(header[16]) << 16 |
                          uint32_t(header[17]) << 24);
        long body = 0;
        for (int i = 0; i < segments; ++i)
            body += lacing[i];
        if (std::fseek(f, body, SEEK_CUR) != 0)
            break;
    }
    std::fclose(f);
    return serials;
}

} // namespace mp4mux

/*
 * Finds the frame rate a raw H.264 or HEVC stream declares. frameRateOfStream scans the buffer for
 * start codes and hands each NAL unit's payload to the parameter set readers until it reaches the
 * first SPS (or, for HEVC, a picture). It then turns the stated tick into a fraction in lowest
 * terms. readStreamFrameRate only loads the head of a file and passes it on.
 */
#include "bitstream/stream_frame_rate.h"

#include <cstdio>
#include <fstream>
#include <numeric>
#include <vector>

#include "bitstream/parameter_sets.h"

namespace corvane::bitstream {
namespace {

// Parameter sets come first in a stream; x264's option text before them takes a few
// hundred bytes.
constexpr size_t kHeadBytes = 1 << 20;

std::optional<FrameRate> rateOf(int64_t num, int64_t den) {
    // Refuses rates below 1 or above 1000 frames per second.
    if (num <= 0 || den <= 0 || num < den || num > 1000 * den)
        return std::nullopt;
    const int64_t g = std::gcd(num, den);
    // For example, 60000 over 2002 has a gcd of 2 and gives 30000/1001.
    return FrameRate{num / g, den / g};
}

// Calls visit(type, payload, size) for each NAL unit until it returns true.
template <typename Visit> void forEachNal(const uint8_t* data, size_t size, VideoCodec codec, Visit visit) {
    const size_t headerBytes = codec == VideoCodec::H264 ? 1 : 2;
    size_t i = 0;
    // A four-byte start code is found one byte in, at its last three bytes.
    while (i + 3 <= size) {
        if (!(data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)) {
            ++i;
            continue;
        }
        const size_t start = i + 3;
        if (start + headerBytes > size)
            return;
        // H.264 keeps the type in the low five bits of its single header byte; HEVC keeps it in
        // bits 1 to 6 of the first of its two.
        const int type = codec == VideoCodec::H264 ? data[start] & 0x1F : (data[start] >> 1) & 0x3F;
        // The size given runs to the buffer's end; the RbspReader stops at the next start code
        // itself.
        if (visit(type, data + start + headerBytes, size - start - headerBytes))
            return;
        // The scan resumes at the payload, so the next match is the following start code.
        i = start;
    }
}

bool startsWithStartCode(const uint8_t* data, size_t size) {
    size_t zeros = 0;
    while (zeros < size && data[zeros] == 0)
        ++zeros;
    return zeros >= 2 && zeros < size && data[zeros] == 1;
}

} // namespace

std::optional<FrameRate> frameRateOfStream(const uint8_t* data, size_t size, VideoCodec codec) {
    if (!startsWithStartCode(data, size))
        return std::nullopt;
    std::optional<FrameRate> fromSps, fromVps;
    bool spsSeen = false, vpsSeen = false;
    // Returning true ends the scan: for H.264 at the first SPS, for HEVC at the first SPS or the
    // first picture. Only the first VPS is read.
    forEachNal(data, size, codec, [&](int type, const uint8_t* payload, size_t left) {
        RbspReader r(payload, left);
        if (codec == VideoCodec::H264) {
            if (type != 7)
                return false;
            spsSeen = true;
            // time_scale counts fields: a frame lasts two ticks.
            if (const std::optional<AvcSps> sps = readAvcSps(r); sps && sps->timing)
                fromSps = rateOf(sps->timing->timeScale, 2 * int64_t(sps->timing->unitsInTick));
            return true;
        }
        if (type == 32 && !vpsSeen) {
            vpsSeen = true;
            if (const std::optional<VuiTiming> t = readHevcVpsTiming(r))
                fromVps = rateOf(t->timeScale, t->unitsInTick);
        } else if (type == 33) {
            spsSeen = true;
            if (const std::optional<HevcSps> sps = readHevcSps(r); sps && sps->timing)
                // With field pictures the stated rate is the field rate.
                fromSps = rateOf(sps->timing->timeScale,
                                 (sps->fieldPictures ? 2 : 1) * int64_t(sps->timing->unitsInTick));
            return true;
        } else if (type < 32) {
            // HEVC types below 32 are slices.
            return true; // a picture: the parameter sets are behind
        }
        return false;
    });
    // A VPS alone is not enough.
    if (!spsSeen)
        return std::nullopt;
    // The SPS rate wins; the VPS rate is only used when the SPS gave none.
    return fromSps ? fromSps : fromVps;
}

std::optional<FrameRate> readStreamFrameRate(const std::filesystem::path& path, VideoCodec codec) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> head(kHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // A file shorter than the buffer leaves it at gcount bytes.
    head.resize(size_t(in.gcount()));
    return frameRateOfStream(head.data(), head.size(), codec);
}

std::string frameRateText(const FrameRate& rate) {
    char text[32];
    // For example, 30000/1001 gives "29.970".
    std::snprintf(text, sizeof text, "%.3f", double(rate.num) / double(rate.den));
    return text;
}

} // namespace corvane::bitstream

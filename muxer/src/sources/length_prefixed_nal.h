#pragma once

// H.264 and HEVC samples in MP4 carry each NAL unit behind a 4-byte length, and the
// sample description holds the parameter sets as an avcC or hvcC record. FFmpeg's MP4
// muxer converts start-code (Annex B) streams itself, but with a slow byte-wise search;
// raw video inputs convert here instead, with the same result byte for byte.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace mp4mux {

// The avcC/hvcC record FFmpeg's MP4 muxer makes from start-code parameter sets.
// False when there is none to make (no parameter sets, another codec).
bool configurationRecord(const AVCodecParameters* par, std::vector<uint8_t>& record);

// Fills pkt with the NAL units of a start-code access unit, each behind its 4-byte
// length: the units are cut exactly where FFmpeg's muxer cuts them. nals is scratch
// space kept by the caller between calls.
int toLengthPrefixed(const uint8_t* data, size_t size, AVPacket* pkt,
                     std::vector<std::pair<size_t, size_t>>& nals);

} // namespace mp4mux

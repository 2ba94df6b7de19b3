#pragma once

// The frame rate a raw H.264 or HEVC stream states in its own timing information: the
// VUI of its first sequence parameter set (and, for HEVC, the video parameter set's
// timing when the sequence parameter set has none). Plain C++, shared by the program
// and the muxer so both take the same rate.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::bitstream {

enum class VideoCodec { H264, Hevc };

// Frames per second as a fraction in lowest terms.
struct FrameRate {
    int64_t num = 0;
    int64_t den = 1;
    bool operator==(const FrameRate& o) const { return num == o.num && den == o.den; }
};

// The rate stated by the first parameter sets of an Annex B byte stream held in
// memory. Nothing when the data does not start with a start code, has no sequence
// parameter set, states no timing, or states a rate outside 1 to 1000 frames per second.
std::optional<FrameRate> frameRateOfStream(const uint8_t* data, size_t size, VideoCodec codec);

// The same from the first megabyte of a file.
std::optional<FrameRate> readStreamFrameRate(const std::filesystem::path& path, VideoCodec codec);

// The rate as the program writes frame rates: three decimals, "59.940", "25.000".
std::string frameRateText(const FrameRate& rate);

} // namespace corvane::bitstream

#pragma once

// The fields of H.264 and HEVC parameter sets that the program and the muxer read: what
// a slice header's picture order count depends on, and the timing the VUI states. One
// walk per codec, so both read a stream the same way.

#include <cstdint>
#include <optional>
#include <vector>

#include "bitstream/rbsp_reader.h"

namespace corvane::bitstream {

// A clock tick of unitsInTick / timeScale seconds.
struct VuiTiming {
    uint32_t unitsInTick = 0;
    uint32_t timeScale = 0;
};

struct AvcSps {
    uint32_t id = 0;
    bool separateColourPlane = false;
    int log2MaxFrameNum = 4;
    int pocType = 0;
    int log2MaxPocLsb = 4;
    bool deltaPicOrderAlwaysZero = false;
    int32_t offsetForNonRefPic = 0;
    int32_t offsetForTopToBottomField = 0;
    std::vector<int32_t> offsetForRefFrame;
    bool frameMbsOnly = true;
    // Only when the VUI is there and states its timing. time_scale counts fields.
    std::optional<VuiTiming> timing;
};

struct HevcSps {
    uint32_t id = 0;
    bool separateColourPlane = false;
    int log2MaxPocLsb = 4;
    // Each picture is one field: the stated rate is a field rate.
    bool fieldPictures = false;
    std::optional<VuiTiming> timing;
};

// Reads a sequence parameter set's payload (after the NAL unit header). Nothing when
// the fields up to the picture size cannot be read or are out of range (an id the
// standard does not allow, an unknown order count type, a counter of more than 16 bits);
// a set whose later fields are damaged still gives its early ones, without timing.
std::optional<AvcSps> readAvcSps(RbspReader& r);
std::optional<HevcSps> readHevcSps(RbspReader& r);

// The timing an HEVC video parameter set states, if any.
std::optional<VuiTiming> readHevcVpsTiming(RbspReader& r);

} // namespace corvane::bitstream

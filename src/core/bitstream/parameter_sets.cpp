/*
 * Walks H.264 and HEVC sequence parameter sets, and the HEVC video parameter set, field by field
 * with an RbspReader, keeping only the ids, order count parameters, the field flag and the VUI
 * timing. Each public reader reads the early fields itself, then hands the same reader to a codec
 * helper that skips forward to the VUI. Every skipped field must still be consumed in stream
 * order, because each field's position depends on everything before it. An out-of-range count
 * before the picture size gives nothing; a failure in a helper only drops the timing and keeps the
 * fields already read.
 */
#include "bitstream/parameter_sets.h"

#include <algorithm>
#include <array>

namespace corvane::bitstream {
namespace {

// The largest delta_poc_s0/s1_minus1 and abs_delta_rps_minus1 an HEVC stream may give.
constexpr uint32_t kMaxPocDeltaMinus1 = (1u << 15) - 1;

// A log2_max_..._minus4 field plus 4. A damaged stream may code any 32-bit value, so it
// is held to 17 before it becomes an int; the readers refuse anything above 16.
int log2MaxPlusFour(RbspReader& r) {
    // ue() gives 0 after a failed read, so a broken stream yields 4; a coded 20 is cut to 13 and
    // yields 17, which the callers then reject.
    return int(std::min<uint32_t>(r.ue(), 13)) + 4;
}

// The VUI fields both codecs share up to the chroma sample locations.
void skipVuiStart(RbspReader& r) {
    // Each flag is read before its fields, so the && leaves the idc unread when the flag is clear;
    // aspect_ratio_idc 255 is followed by an explicit 16-bit width and height.
    if (r.u(1) && r.u(8) == 255)
        r.skip(32); // sample aspect ratio
    if (r.u(1))
        r.u(1); // overscan_appropriate_flag
    if (r.u(1)) {
        r.skip(4); // video_format, video_full_range_flag
        if (r.u(1))
            r.skip(24); // colour description
    }
    if (r.u(1)) {
        r.ue();
        r.ue(); // chroma sample locations
    }
}

// Reads timing_info_present_flag and, when it is set, the two 32-bit counts; a read past the end
// gives nothing rather than zeros.
std::optional<VuiTiming> readTiming(RbspReader& r) {
    if (!r.u(1))
        return std::nullopt;
    VuiTiming t;
    t.unitsInTick = r.u(32);
    t.timeScale = r.u(32);
    if (!r.ok())
        return std::nullopt;
    return t;
}

// ---- H.264 -------------------------------------------------------------------------

void skipAvcScalingList(RbspReader& r, int size) {
    // Follows the delta coding only to consume the right number of se() codes. Once next reaches
    // 0, the remaining entries repeat last and read nothing; for example, last 8 and a delta of -8
    // give next (8 - 8 + 256) % 256 = 0.
    int last = 8, next = 8;
    for (int j = 0; j < size && r.ok(); ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// Starts at frame_cropping_flag, so the reader must stand just past direct_8x8_inference_flag,
// where readAvcSps leaves it.
std::optional<VuiTiming> readAvcVuiTiming(RbspReader& r) {
    if (r.u(1)) {
        for (int i = 0; i < 4; ++i)
            r.ue(); // cropping
    }
    // Also covers a read past the end at the VUI flag, where u() returns 0.
    if (!r.u(1) || !r.ok())
        return std::nullopt; // no VUI
    skipVuiStart(r);
    return readTiming(r);
}

// ---- HEVC --------------------------------------------------------------------------

void skipProfileTierLevel(RbspReader& r, int maxSubLayersMinus1) {
    // All sub-layer present flags come before any sub-layer data, so the flags are stored first
    // and the data is skipped in a second pass.
    r.skip(96); // general profile, tier, flags and level
    std::array<bool, 8> profilePresent{}, levelPresent{};
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[size_t(i)] = r.u(1);
        levelPresent[size_t(i)] = r.u(1);
    }
    // The flag pairs are padded to eight entries with 2-bit reserved fields; for example,
    // maxSubLayersMinus1 3 gives 6 flag bits, then 2 * (8 - 3) = 10 padding bits.
    if (maxSubLayersMinus1 > 0)
        r.skip(size_t(2 * (8 - maxSubLayersMinus1)));
    // A sub-layer profile takes 88 bits and a sub-layer level takes 8.
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[size_t(i)])
            r.skip(88);
        if (levelPresent[size_t(i)])
            r.skip(8);
    }
}

void skipHevcScalingListData(RbspReader& r) {
    // sizeId 3 codes only matrices 0 and 3, hence the step of 3. The loop shape must match the
    // stream exactly, or every later SPS field shifts.
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        for (int matrixId = 0; matrixId < 6; matrixId += (sizeId == 3) ? 3 : 1) {
            if (!r.u(1)) {
                r.ue(); // scaling_list_pred_matrix_id_delta
                continue;
            }
            // sizeId 0 gives 1 << 4 = 16 coefficients; from sizeId 1 on, the count is capped at
            // 64.
            const int coefficients = std::min(64, 1 << (4 + (sizeId << 1)));
            if (sizeId > 1)
                r.se(); // dc coefficient
            for (int i = 0; i < coefficients && r.ok(); ++i)
                r.se();
        }
    }
}

// Short-term reference picture sets: their sizes decide where the later fields lie, and
// a predicted set takes its size from the set it is predicted from.
struct ShortTermSet {
    // Offsets of earlier pictures, all below zero, in the order they are derived.
    std::vector<int32_t> negative; // DeltaPocS0
    // Offsets of later pictures, all above zero.
    std::vector<int32_t> positive; // DeltaPocS1
};

// Appends set `index` to `sets`, which must already hold sets 0 to index-1; a predicted set reads
// sets[index - 1]. Returns false on an out-of-range gap or count, or on a failed read, and the
// caller then drops the timing.
bool readShortTermSet(RbspReader& r, size_t index, std::vector<ShortTermSet>& sets) {
    ShortTermSet set;
    // Set 0 has nothing before it, so the prediction flag is only coded from index 1 on.
    if (index != 0 && r.u(1)) { // inter_ref_pic_set_prediction_flag
        const int32_t sign = r.u(1) ? -1 : 1;
        // abs_delta_rps_minus1 and the delta_poc_*_minus1 values below lie in 0..2^15-1:
        // a larger one is a damaged set (and would overflow the sums).
        const uint32_t absDeltaMinus1 = r.ue();
        if (absDeltaMinus1 > kMaxPocDeltaMinus1)
            return false;
        // For example, a sign bit of 1 and abs_delta_rps_minus1 of 2 give deltaRps -3; the bound
        // above keeps every sum within int32.
        const int32_t deltaRps = sign * int32_t(absDeltaMinus1 + 1);
        const ShortTermSet& ref = sets[index - 1];
        const size_t count = ref.negative.size() + ref.positive.size();
        // One entry per picture of the reference set, plus the last one for the reference picture
        // itself. A flag not used by the current picture still carries use_delta_flag, which
        // decides whether that picture is kept.
        std::vector<bool> useDelta(count + 1);
        for (size_t j = 0; j <= count; ++j) {
            const bool used = r.u(1);
            useDelta[j] = used ? true : bool(r.u(1));
        }
        const size_t refNeg = ref.negative.size();
        // The six loops keep a fixed order: shifted positives that fall below zero, then deltaRps,
        // then shifted negatives, and the mirror of this for the positive side. For example,
        // reference {-1,-2} and {1} with deltaRps -1 and all flags set give negative {-1,-2,-3}
        // and positive {}, since 1 - 1 = 0 falls on neither side.
        for (size_t j = ref.positive.size(); j-- > 0;) {
            const int32_t d = ref.positive[j] + deltaRps;
            if (d < 0 && useDelta[refNeg + j])
                set.negative.push_back(d);
        }
        if (deltaRps < 0 && useDelta[count])
            set.negative.push_back(deltaRps);
        for (size_t j = 0; j < refNeg; ++j) {
            const int32_t d = ref.negative[j] + deltaRps;
            if (d < 0 && useDelta[j])
                set.negative.push_back(d);
        }
        for (size_t j = refNeg; j-- > 0;) {
            const int32_t d = ref.negative[j] + deltaRps;
            if (d > 0 && useDelta[j])
                set.positive.push_back(d);
        }
        if (deltaRps > 0 && useDelta[count])
            set.positive.push_back(deltaRps);
        for (size_t j = 0; j < ref.positive.size(); ++j) {
            const int32_t d = ref.positive[j] + deltaRps;
            if (d > 0 && useDelta[refNeg + j])
                set.positive.push_back(d);
        }
    } else {
        // An explicit set codes each side as a count followed by successive gaps; the cap of 16
        // bounds the loops before any gap is read.
        const uint32_t negatives = r.ue();
        const uint32_t positives = r.ue();
        if (negatives > 16 || positives > 16)
            return false;
        int32_t poc = 0;
        for (uint32_t i = 0; i < negatives; ++i) {
            const uint32_t deltaMinus1 = r.ue();
            if (deltaMinus1 > kMaxPocDeltaMinus1)
                return false;
            // Gaps add up: gap codes of 0 and 2 give offsets -1 and -4. The used_by_curr_pic flag
            // after each gap is read and dropped.
            poc -= int32_t(deltaMinus1 + 1);
            r.u(1);
            set.negative.push_back(poc);
        }
        poc = 0;
        for (uint32_t i = 0; i < positives; ++i) {
            const uint32_t deltaMinus1 = r.ue();
            if (deltaMinus1 > kMaxPocDeltaMinus1)
                return false;
            poc += int32_t(deltaMinus1 + 1);
            r.u(1);
            set.positive.push_back(poc);
        }
    }
    // Holds predicted sets to 32 pictures too, since they can grow by one over their reference.
    if (set.negative.size() + set.positive.size() > 32)
        return false;
    sets.push_back(std::move(set));
    // The set is kept even when a read failed; the false return still stops the caller.
    return r.ok();
}

// The SPS fields after the order count's size, up to the VUI's timing; sets
// sps.fieldPictures on the way.
std::optional<VuiTiming> readHevcVuiTiming(RbspReader& r, HevcSps& sps, int maxSubLayersMinus1) {
    // Either one triple per sub-layer or only the highest one is coded, so i starts at
    // maxSubLayersMinus1 when the flag is clear.
    const bool orderingForEach = r.u(1);
    for (int i = orderingForEach ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        r.ue();
        r.ue();
        r.ue();
    }
    for (int i = 0; i < 6; ++i)
        r.ue(); // block sizes and transform hierarchy depths
    // scaling_list_enabled_flag, then sps_scaling_list_data_present_flag; the && leaves the second
    // flag unread when lists are off.
    if (r.u(1) && r.u(1))
        skipHevcScalingListData(r);
    r.u(1); // amp_enabled_flag
    r.u(1); // sample_adaptive_offset_enabled_flag
    // pcm_enabled_flag: two 4-bit bit depths, two size codes and the loop filter flag.
    if (r.u(1)) {
        r.skip(8); // PCM bit depths
        r.ue();
        r.ue();
        r.u(1);
    }
    // At most 64 sets. They are read in order because each may be predicted from the one before
    // it.
    const uint32_t setCount = r.ue();
    if (setCount > 64 || !r.ok())
        return std::nullopt;
    std::vector<ShortTermSet> sets;
    for (uint32_t i = 0; i < setCount; ++i)
        if (!readShortTermSet(r, i, sets))
            return std::nullopt;
    if (r.u(1)) { // long_term_ref_pics_present_flag
        const uint32_t longTerm = r.ue();
        if (longTerm > 32)
            return std::nullopt;
        // Each long-term entry codes a poc lsb of log2MaxPocLsb bits and a 1-bit used flag; for
        // example, 3 entries at 8 bits skip 3 * 9 = 27 bits.
        r.skip(size_t(longTerm) * size_t(sps.log2MaxPocLsb + 1));
    }
    r.u(1); // sps_temporal_mvp_enabled_flag
    r.u(1); // strong_intra_smoothing_enabled_flag
    if (!r.u(1) || !r.ok())
        return std::nullopt; // no VUI
    skipVuiStart(r);
    r.u(1); // neutral_chroma_indication_flag
    // field_seq_flag.
    sps.fieldPictures = r.u(1);
    r.u(1); // frame_field_info_present_flag
    if (r.u(1)) {
        for (int i = 0; i < 4; ++i)
            r.ue(); // default display window
    }
    return readTiming(r);
}

} // namespace

std::optional<AvcSps> readAvcSps(RbspReader& r) {
    const uint32_t profile = r.u(8);
    r.skip(16); // constraint flags, level
    AvcSps sps;
    sps.id = r.ue();
    if (sps.id >= 32)
        return std::nullopt;
    static constexpr std::array<uint32_t, 13> kHighProfiles = {100, 110, 122, 244, 44,  83, 86,
                                                               118, 128, 138, 139, 134, 135};
    // Only these profile_idc values code chroma_format_idc and the fields after it; other profiles
    // go straight on to log2_max_frame_num.
    if (std::find(kHighProfiles.begin(), kHighProfiles.end(), profile) != kHighProfiles.end()) {
        const uint32_t chroma = r.ue();
        if (chroma == 3)
            sps.separateColourPlane = r.u(1);
        r.ue(); // bit_depth_luma_minus8
        r.ue(); // bit_depth_chroma_minus8
        r.u(1); // qpprime_y_zero_transform_bypass_flag
        if (r.u(1)) {
            // Eight lists unless chroma_format_idc is 3, then twelve; the first six have 16
            // entries and the rest 64.
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i)
                if (r.u(1))
                    skipAvcScalingList(r, i < 6 ? 16 : 64);
        }
    }
    sps.log2MaxFrameNum = log2MaxPlusFour(r);
    // Values above 3 are cut to 3, so an unknown type falls through to the final refusal.
    sps.pocType = int(std::min<uint32_t>(r.ue(), 3));
    if (sps.pocType == 0) {
        sps.log2MaxPocLsb = log2MaxPlusFour(r);
    } else if (sps.pocType == 1) {
        sps.deltaPicOrderAlwaysZero = r.u(1);
        sps.offsetForNonRefPic = r.se();
        sps.offsetForTopToBottomField = r.se();
        // The cycle length is refused above 255 before any offset is read, which bounds the
        // vector.
        const uint32_t cycle = r.ue();
        if (cycle > 255)
            return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i)
            sps.offsetForRefFrame.push_back(r.se());
    } else if (sps.pocType != 2) {
        return std::nullopt;
    }
    r.ue(); // max_num_ref_frames
    r.u(1); // gaps_in_frame_num_value_allowed_flag
    r.ue(); // width in macroblocks
    r.ue(); // height in map units
    sps.frameMbsOnly = r.u(1);
    // The read and range checks sit here, after frame_mbs_only_flag, so the order count fields
    // come back either whole or not at all; damage after this point only drops the timing.
    if (!r.ok() || sps.log2MaxFrameNum > 16 || sps.log2MaxPocLsb > 16)
        return std::nullopt;
    if (!sps.frameMbsOnly)
        r.u(1); // mb_adaptive_frame_field_flag
    r.u(1);     // direct_8x8_inference_flag
    // A missing or unreadable VUI leaves timing empty, but the set is still returned.
    sps.timing = readAvcVuiTiming(r);
    return sps;
}

std::optional<HevcSps> readHevcSps(RbspReader& r) {
    r.u(4); // video_parameter_set_id
    // Three bits, so 0 to 7, which fits skipProfileTierLevel's arrays of 8.
    const int maxSubLayersMinus1 = int(r.u(3));
    r.u(1); // temporal_id_nesting_flag
    skipProfileTierLevel(r, maxSubLayersMinus1);
    HevcSps sps;
    sps.id = r.ue();
    if (sps.id >= 16)
        return std::nullopt;
    // Only chroma_format_idc 3 codes separate_colour_plane_flag.
    if (r.ue() == 3)
        sps.separateColourPlane = r.u(1);
    r.ue(); // width
    r.ue(); // height
    if (r.u(1)) {
        for (int i = 0; i < 4; ++i)
            r.ue(); // conformance window
    }
    r.ue(); // bit_depth_luma_minus8
    r.ue(); // bit_depth_chroma_minus8
    // Must be set before readHevcVuiTiming, which uses it to size the long-term entries.
    sps.log2MaxPocLsb = log2MaxPlusFour(r);
    if (!r.ok() || sps.log2MaxPocLsb > 16)
        return std::nullopt;
    // fieldPictures is only set when the walk reaches the VUI; otherwise it keeps false.
    sps.timing = readHevcVuiTiming(r, sps, maxSubLayersMinus1);
    return sps;
}

std::optional<VuiTiming> readHevcVpsTiming(RbspReader& r) {
    // Leaves the reader at vps_max_sub_layers_minus1.
    r.skip(4 + 1 + 1 + 6); // id, base layer flags, max_layers_minus1
    const int maxSubLayersMinus1 = int(r.u(3));
    r.skip(1 + 16); // temporal_id_nesting, reserved
    skipProfileTierLevel(r, maxSubLayersMinus1);
    const bool orderingForEach = r.u(1);
    for (int i = orderingForEach ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        r.ue();
        r.ue();
        r.ue();
    }
    // Each layer set after the first codes one flag per layer id from 0 to maxLayerId; for
    // example, 2 such sets with a max id of 5 skip 2 * 6 = 12 bits.
    const uint32_t maxLayerId = r.u(6);
    const uint32_t layerSets = r.ue();
    if (layerSets > 1023 || !r.ok())
        return std::nullopt;
    r.skip(size_t(layerSets) * (maxLayerId + 1));
    return readTiming(r);
}

} // namespace corvane::bitstream

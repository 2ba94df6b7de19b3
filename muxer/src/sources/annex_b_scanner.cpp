#include "sources/annex_b_scanner.h"

#include "bitstream/parameter_sets.h"
#include "sources/start_code.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace mp4mux {

namespace {

constexpr size_t kWindow = 8 << 20;
// Bytes after a start code that must be at hand to read a NAL unit's header fields:
// slice headers up to the order count take a few dozen bytes, parameter sets with
// scaling lists a few hundred.
constexpr size_t kLookAhead = 4096;
// Slice header fields up to the order count fit well within this many bytes.
constexpr size_t kSliceHeaderBytes = 96;

using corvane::bitstream::AvcSps;
using corvane::bitstream::HevcSps;
using corvane::bitstream::RbspReader;

// ---- H.264 -------------------------------------------------------------------------

struct AvcPps {
    bool valid = false;
    uint32_t spsId = 0;
    bool bottomFieldPicOrderPresent = false;
};

// Keeps a sequence parameter set by its id; false when it cannot be read.
template <typename Sps, size_t N>
bool keepSps(std::optional<Sps> sps, std::array<std::optional<Sps>, N>& table) {
    if (!sps || sps->id >= N)
        return false;
    table[sps->id] = std::move(sps);
    return true;
}

bool parseAvcPps(RbspReader& br, std::array<AvcPps, 256>& table) {
    const uint32_t id = br.ue();
    AvcPps pps;
    pps.spsId = br.ue();
    br.u(1); // entropy coding mode
    pps.bottomFieldPicOrderPresent = br.u(1);
    if (!br.ok() || id >= table.size() || pps.spsId >= 32)
        return false;
    pps.valid = true;
    table[id] = pps;
    return true;
}

// Whether an SEI NAL unit carries a recovery point: such a picture is a point where
// decoding may start, as an IDR is.
bool hasRecoveryPoint(RbspReader& br) {
    while (br.bytesLeft() > 1 && br.ok()) {
        uint32_t type = 0, size = 0, b;
        do {
            b = br.u(8);
            type += b;
        } while (b == 0xff && br.ok());
        do {
            b = br.u(8);
            size += b;
        } while (b == 0xff && br.ok());
        if (!br.ok())
            return false;
        if (type == 6)
            return true;
        br.skip(size_t(size) * 8);
    }
    return false;
}

class AvcOrder {
  public:
    std::array<std::optional<AvcSps>, 32> sps;
    std::array<AvcPps, 256> pps;

    // The order count of the picture whose first slice this is; false when the slice
    // refers to parameter sets not seen or cannot be read.
    bool slice(RbspReader& br, int nalType, int refIdc, int32_t& order) {
        br.ue(); // first_mb_in_slice
        br.ue(); // slice type
        const uint32_t ppsId = br.ue();
        if (ppsId >= pps.size() || !pps[ppsId].valid || !sps[pps[ppsId].spsId])
            return false;
        const AvcPps& p = pps[ppsId];
        const AvcSps& s = *sps[p.spsId];
        if (s.separateColourPlane)
            br.u(2);
        const uint32_t frameNum = br.u(s.log2MaxFrameNum);
        bool field = false, bottom = false;
        if (!s.frameMbsOnly) {
            field = br.u(1);
            if (field)
                bottom = br.u(1);
        }
        const bool idr = nalType == 5;
        if (idr)
            br.ue(); // idr_pic_id
        uint32_t pocLsb = 0;
        int32_t deltaBottom = 0, delta0 = 0, delta1 = 0;
        if (s.pocType == 0) {
            pocLsb = br.u(s.log2MaxPocLsb);
            if (p.bottomFieldPicOrderPresent && !field)
                deltaBottom = br.se();
        } else if (s.pocType == 1 && !s.deltaPicOrderAlwaysZero) {
            delta0 = br.se();
            if (p.bottomFieldPicOrderPresent && !field)
                delta1 = br.se();
        }
        if (!br.ok())
            return false;

        if (idr) {
            prevFrameNum_ = 0;
            prevFrameNumOffset_ = 0;
            prevPocMsb_ = 0;
            prevPocLsb_ = 0;
        }
        const int64_t maxFrameNum = int64_t(1) << s.log2MaxFrameNum;
        const int64_t frameNumOffset =
            idr ? 0 : prevFrameNumOffset_ + (int64_t(frameNum) < prevFrameNum_ ? maxFrameNum : 0);
        int64_t top = 0, bot = 0, pocMsb = prevPocMsb_;
        if (s.pocType == 0) {
            const int64_t maxLsb = int64_t(1) << s.log2MaxPocLsb;
            const int64_t lsb = pocLsb;
            if (lsb < prevPocLsb_ && prevPocLsb_ - lsb >= maxLsb / 2)
                pocMsb = prevPocMsb_ + maxLsb;
            else if (lsb > prevPocLsb_ && lsb - prevPocLsb_ > maxLsb / 2)
                pocMsb = prevPocMsb_ - maxLsb;
            top = bot = pocMsb + lsb;
            if (!field)
                bot += deltaBottom;
        } else if (s.pocType == 1) {
            const int64_t cycle = int64_t(s.offsetForRefFrame.size());
            int64_t absFrameNum = cycle != 0 ? frameNumOffset + frameNum : 0;
            if (refIdc == 0 && absFrameNum > 0)
                --absFrameNum;
            int64_t expected = 0;
            if (absFrameNum > 0) {
                int64_t perCycle = 0;
                for (int32_t o : s.offsetForRefFrame)
                    perCycle += o;
                expected = ((absFrameNum - 1) / cycle) * perCycle;
                for (int64_t i = 0; i <= (absFrameNum - 1) % cycle; ++i)
                    expected += s.offsetForRefFrame[size_t(i)];
            }
            if (refIdc == 0)
                expected += s.offsetForNonRefPic;
            top = expected + delta0;
            bot = top + s.offsetForTopToBottomField;
            if (!field)
                bot += delta1;
        } else {
            top = bot = idr ? 0 : 2 * (frameNumOffset + frameNum) - (refIdc == 0 ? 1 : 0);
        }
        const int64_t poc = !field ? std::min(top, bot) : (bottom ? bot : top);
        order = int32_t(poc);

        prevFrameNum_ = frameNum;
        prevFrameNumOffset_ = frameNumOffset;
        if (refIdc != 0 && s.pocType == 0) {
            prevPocMsb_ = pocMsb;
            prevPocLsb_ = pocLsb;
        }
        return true;
    }

  private:
    int64_t prevFrameNum_ = 0;
    int64_t prevFrameNumOffset_ = 0;
    int64_t prevPocMsb_ = 0;
    int64_t prevPocLsb_ = 0;
};

// ---- HEVC --------------------------------------------------------------------------

struct HevcPps {
    bool valid = false;
    uint32_t spsId = 0;
    bool dependentSliceSegments = false;
    bool outputFlagPresent = false;
    int extraSliceHeaderBits = 0;
};

bool parseHevcPps(RbspReader& br, std::array<HevcPps, 64>& table) {
    const uint32_t id = br.ue();
    HevcPps pps;
    pps.spsId = br.ue();
    pps.dependentSliceSegments = br.u(1);
    pps.outputFlagPresent = br.u(1);
    pps.extraSliceHeaderBits = int(br.u(3));
    if (!br.ok() || id >= table.size() || pps.spsId >= 16)
        return false;
    pps.valid = true;
    table[id] = pps;
    return true;
}

class HevcOrder {
  public:
    std::array<std::optional<HevcSps>, 16> sps;
    std::array<HevcPps, 64> pps;

    // Called after an end of sequence: the next picture starts its order count afresh.
    void restart() { first_ = true; }

    // The order count of the picture whose first slice segment this is.
    bool slice(RbspReader& br, int nalType, int temporalId, int32_t& order) {
        br.u(1); // first_slice_segment_in_pic_flag
        const bool irap = nalType >= 16 && nalType <= 23;
        if (irap)
            br.u(1); // no_output_of_prior_pics_flag
        const uint32_t ppsId = br.ue();
        if (ppsId >= pps.size() || !pps[ppsId].valid || !sps[pps[ppsId].spsId])
            return false;
        const HevcPps& p = pps[ppsId];
        const HevcSps& s = *sps[p.spsId];
        int64_t poc = 0;
        if (nalType != 19 && nalType != 20) { // not IDR
            br.skip(size_t(p.extraSliceHeaderBits));
            br.ue(); // slice type
            if (p.outputFlagPresent)
                br.u(1);
            if (s.separateColourPlane)
                br.u(2);
            const int64_t lsb = br.u(s.log2MaxPocLsb);
            if (!br.ok())
                return false;
            const int64_t maxLsb = int64_t(1) << s.log2MaxPocLsb;
            const int64_t prevLsb = ((pocTid0_ % maxLsb) + maxLsb) % maxLsb;
            const int64_t prevMsb = pocTid0_ - prevLsb;
            int64_t msb = prevMsb;
            if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2)
                msb = prevMsb + maxLsb;
            else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2)
                msb = prevMsb - maxLsb;
            // A broken link, or a random access point where decoding starts, begins
            // a new count.
            if ((nalType >= 16 && nalType <= 18) || (irap && first_))
                msb = 0;
            poc = msb + lsb;
        }
        first_ = false;
        order = int32_t(poc);
        const bool subLayerNonRef = nalType <= 14 && nalType % 2 == 0;
        const bool leading = nalType >= 6 && nalType <= 9;
        if (temporalId == 0 && !subLayerNonRef && !leading)
            pocTid0_ = poc;
        return true;
    }

  private:
    int64_t pocTid0_ = 0;
    bool first_ = true;
};

// ---- splitting ---------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class Splitter {
  public:
    Splitter(bool hevc, std::vector<RawFrame>& frames) : hevc_(hevc), frames_(frames) {}

    // One NAL unit: its start code begins at file offset start, its header at nal
    // (at least min(kLookAhead, rest of the file) bytes readable).
    bool nal(int64_t start, const uint8_t* nal, size_t avail) {
        const bool ok = hevc_ ? hevcNal(start, nal, avail) : avcNal(start, nal, avail);
        return ok && !oversized_;
    }
    // A frame too large to be one picture: the file is not what it claims to be.
    bool oversized() const { return oversized_; }

    void finish(int64_t fileSize) {
        if (pictureFound_) {
            close(fileSize);
        } else if (!frames_.empty() && auStart_ >= 0) { // trailing non-picture units
            if (fileSize - frames_.back().offset > kMaxFrameBytes)
                oversized_ = true;
            else
                frames_.back().size = int32_t(fileSize - frames_.back().offset);
        }
    }

  private:
    static constexpr int64_t kMaxFrameBytes = int64_t(1) << 30;

    void close(int64_t end) {
        if (end - auStart_ > kMaxFrameBytes) {
            oversized_ = true;
            return;
        }
        RawFrame f;
        f.offset = auStart_;
        f.size = int32_t(end - auStart_);
        f.order = order_;
        f.key = key_;
        frames_.push_back(f);
    }
    // A unit that begins a new access unit when the current one already has a picture.
    void boundary(int64_t start) {
        if (auStart_ < 0) {
            auStart_ = start;
        } else if (pictureFound_) {
            close(start);
            auStart_ = start;
            pictureFound_ = false;
            key_ = false;
        }
    }

    bool avcNal(int64_t start, const uint8_t* nal, size_t avail) {
        if (avail < 1)
            return true;
        const int type = nal[0] & 0x1f;
        const int refIdc = (nal[0] >> 5) & 3;
        if (type == 6 || type == 7 || type == 8 || type == 9) {
            boundary(start);
            RbspReader br(nal + 1, avail - 1, kLookAhead);
            if (type == 7)
                return keepSps(corvane::bitstream::readAvcSps(br), avc_.sps);
            if (type == 8)
                return parseAvcPps(br, avc_.pps);
            if (type == 6 && hasRecoveryPoint(br))
                key_ = true;
            return true;
        }
        if (type == 1 || type == 2 || type == 5) {
            const uint32_t mb = RbspReader(nal + 1, avail - 1, 8).ue();
            if (pictureFound_ && int64_t(mb) <= lastMb_)
                boundary(start);
            lastMb_ = mb;
            if (auStart_ < 0)
                auStart_ = start;
            if (!pictureFound_) {
                pictureFound_ = true;
                RbspReader br(nal + 1, avail - 1, kSliceHeaderBytes);
                if (!avc_.slice(br, type, refIdc, order_))
                    return false;
                if (type == 5)
                    key_ = true;
            }
            return true;
        }
        if (auStart_ < 0)
            auStart_ = start;
        return true;
    }

    bool hevcNal(int64_t start, const uint8_t* nal, size_t avail) {
        if (avail < 3)
            return true;
        const int type = (nal[0] >> 1) & 0x3f;
        const int temporalId = (nal[1] & 7) - 1;
        if ((type >= 32 && type <= 37) || type == 39 || (type >= 41 && type <= 44) ||
            (type >= 48 && type <= 55)) {
            boundary(start);
            RbspReader br(nal + 2, avail - 2, kLookAhead);
            if (type == 33)
                return keepSps(corvane::bitstream::readHevcSps(br), hevcState_.sps);
            if (type == 34)
                return parseHevcPps(br, hevcState_.pps);
            if (type == 36)
                hevcState_.restart();
            return true;
        }
        if (type <= 9 || (type >= 16 && type <= 21)) {
            if (auStart_ < 0)
                auStart_ = start;
            if (nal[2] & 0x80) { // first slice segment of a picture
                boundary(start);
                RbspReader br(nal + 2, avail - 2, kSliceHeaderBytes);
                pictureFound_ = true;
                key_ = type >= 16;
                return hevcState_.slice(br, type, temporalId, order_);
            }
            return true;
        }
        if (auStart_ < 0)
            auStart_ = start;
        return true;
    }

    bool hevc_;
    std::vector<RawFrame>& frames_;
    AvcOrder avc_;
    HevcOrder hevcState_;
    int64_t auStart_ = -1;
    bool pictureFound_ = false;
    bool key_ = false;
    int32_t order_ = 0;
    int64_t lastMb_ = -1;
    bool oversized_ = false;
};

} // namespace

AnnexBScanResult scanAnnexB(const std::string& path, bool hevc, std::vector<RawFrame>& frames,
                            const std::function<void(double, double)>& progress, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return AnnexBScanResult::Failed;
    }
    struct stat st;
    const double total = ::fstat(fileno(in.get()), &st) == 0 ? double(st.st_size) : 0.0;

    // A small file needs no full window (zeroing 8 MB costs more than scanning it).
    const size_t window = std::clamp<size_t>(size_t(std::max(total, 0.0)) + 1, 2 * kLookAhead + 16, kWindow);
    std::vector<uint8_t> buf(window);
    int64_t base = 0; // file offset of buf[0]
    size_t len = 0;   // bytes held
    size_t pos = 0;   // where the search for the next start code goes on
    bool eof = false;
    Splitter splitter(hevc, frames);

    // Keeps the last few bytes before pos (a start code may straddle windows) and
    // fills the rest of the window.
    auto refill = [&]() -> bool {
        const size_t keep = pos >= 3 ? pos - 3 : 0;
        std::memmove(buf.data(), buf.data() + keep, len - keep);
        base += int64_t(keep);
        len -= keep;
        pos -= keep;
        while (len < buf.size() && !eof) {
            const size_t n = std::fread(buf.data() + len, 1, buf.size() - len, in.get());
            if (n == 0) {
                if (std::ferror(in.get())) {
                    error = "cannot read \"" + path + "\": " + std::strerror(errno);
                    return false;
                }
                eof = true;
            }
            len += n;
        }
        progress(double(base + int64_t(len)), total);
        return true;
    };

    for (;;) {
        if (!eof && len - pos < kLookAhead && !refill())
            return AnnexBScanResult::Failed;
        // i: where the 01 of the next start code is, at pos or later.
        const uint8_t* from = buf.data() + std::max<size_t>(pos, 2) - 2;
        const uint8_t* hit = findStartCode(from, buf.data() + len);
        const size_t i = size_t(hit - buf.data()) + 2;
        if (hit == buf.data() + len) {
            pos = len;
            if (eof)
                break;
            continue;
        }
        if (!eof && len - (i + 1) < kLookAhead) {
            pos = i >= 2 ? i - 2 : 0; // find it again once the window moved on
            if (!refill())
                return AnnexBScanResult::Failed;
            continue;
        }
        size_t scStart = i - 2;
        if (scStart > 0 && buf[scStart - 1] == 0)
            --scStart;
        if (!splitter.nal(base + int64_t(scStart), buf.data() + i + 1, len - (i + 1)))
            return AnnexBScanResult::Unsupported;
        pos = i + 1;
    }
    splitter.finish(base + int64_t(len));
    return splitter.oversized() ? AnnexBScanResult::Unsupported : AnnexBScanResult::Done;
}

} // namespace mp4mux

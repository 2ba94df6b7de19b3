#pragma once

// Elementary video streams (.264 .h264 .hevc .h265 .m1v .m2v .m4v) carry no
// timestamps. The import stage scans the stream once (H.264 and HEVC with our own
// splitter, see annex_b_scanner.h; the others, and what it cannot read, with FFmpeg's
// parser) and keeps, per frame, its place in the file, its key flag and its display
// rank; the write stage then reads the frames back and times them from the frame rate:
// presentation time = display index x frame duration, decode time = decode index x
// frame duration, shifted back so that no frame is decoded after it is shown.

#include <cstdio>

#include "sources/track_source.h"

namespace mp4mux {

struct RawFrame {
    int64_t offset = 0;
    int32_t size = 0;
    int32_t order = 0;   // picture order count, or display rank for MPEG video
    int64_t display = 0; // display index, filled after the scan
    bool key = false;
};

// Display indices from picture order counts in decode order. A key frame whose order
// count is not above the lowest one of its run starts a new run (an IDR resets the
// count). Returns the largest amount by which a frame's decode index exceeds its
// display index: the decode-time shift.
int64_t assignDisplayOrder(std::vector<RawFrame>& frames);

class RawVideoSource : public TrackSource {
  public:
    // format: FFmpeg's raw demuxer name; kindName names the input in messages.
    RawVideoSource(const AddArgument& argument, const TrackSettings& settings, const char* format,
                   std::string kindName);
    ~RawVideoSource() override;

    bool open(ProgressMeter& meter, std::string& error) override;
    int readPacket(AVPacket* pkt, size_t& lane) override;

  private:
    bool scan(ProgressMeter& meter, std::string& error);
    // Display order and sizes once frames_ holds every frame in decode order.
    bool finishScan(std::string& error);

    AddArgument argument_;
    TrackSettings settings_;
    const char* format_;
    std::string kindName_;
    std::vector<RawFrame> frames_;
    int64_t shift_ = 0;
    size_t next_ = 0;
    FILE* file_ = nullptr;
    int64_t filePos_ = 0;
    int64_t delayTicks_ = 0;
    // H.264/HEVC frames go out with length-prefixed NAL units (see length_prefixed_nal.h):
    // the access unit is read into access_ and converted from there.
    bool lengthPrefixed_ = false;
    std::vector<uint8_t> access_;
    std::vector<std::pair<size_t, size_t>> nals_;
};

} // namespace mp4mux

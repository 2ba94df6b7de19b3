#pragma once

// Inputs FFmpeg demuxes with their own timing: MP4/M4A/MOV, AVI, Ogg/Opus, raw audio
// (AAC, AC-3, MP2, MP3), Matroska.

#include <memory>

#include "sources/decode_order_video.h"
#include "sources/track_source.h"

namespace mp4mux {

class ContainerSource : public TrackSource {
  public:
    // kindName names the input in messages ("an MP4 file").
    ContainerSource(const AddArgument& argument, const TrackSettings& settings, std::string kindName);
    ~ContainerSource() override;

    bool open(ProgressMeter& meter, std::string& error) override;
    int readPacket(AVPacket* pkt, size_t& lane) override;
    int64_t readOffset() const override;
    int attach(const AddArgument& argument, const TrackSettings& settings, ProgressMeter& meter,
               std::string& error) override;

  private:
    bool selectStreams(const AddArgument& argument, const TrackSettings& settings, int selection,
                       std::string& error);

    AddArgument argument_;
    TrackSettings settings_;
    std::string kindName_;
    AVFormatContext* ctx_ = nullptr;
    std::vector<int64_t> trackIds_; // what "#N" names, per stream
    std::vector<int> laneOfStream_; // -1 for streams not taken
    void takeEncoderDelay(const AVPacket* pkt, size_t lane);
    // Import stage of lanes from firstLane on whose video needs presentation times
    // worked out (see decode_order_video.h).
    bool scanDecodeOrder(size_t firstLane, ProgressMeter& meter, std::string& error);
    // The next packet of a taken stream, B-frames unpacked and timed.
    int nextPacket(AVPacket* pkt, size_t& lane);

    std::vector<int64_t> lastDts_;
    std::vector<bool> started_;
    std::vector<std::unique_ptr<DecodeOrderVideo>> reorder_; // per lane, null when not needed
    bool flushed_ = false;
    std::vector<int64_t> encoderDelayTicks_; // MP3 encoder delay, in the lane's time base
    std::vector<int64_t> delayTicks_;
    int selections_ = 1;
};

} // namespace mp4mux

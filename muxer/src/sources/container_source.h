#pragma once

// Inputs FFmpeg demuxes with their own timing: MP4/M4A/MOV, AVI, Ogg/Opus, raw audio
// (AAC, AC-3, E-AC-3, MP2, MP3, FLAC), Matroska/WebM, MPEG-TS/M2TS.

#include <deque>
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
    int attach(const AddArgument& argument, const TrackSettings& settings, ProgressMeter& meter,
               std::string& error) override;

  private:
    bool selectStreams(const AddArgument& argument, const TrackSettings& settings, int selection,
                       std::string& error);
    // Why a stream cannot go into the MP4 file; empty when it can.
    std::string refusal(int index) const;
    // Import stage of text subtitle lanes from firstLane on: their cues become tx3g
    // samples, read ahead (see textLanes_).
    bool readTextLanes(size_t firstLane, ProgressMeter& meter, std::string& error);
    // The next packet of the demuxer with a decode time (see leading_).
    int nextWithDecodeTime(AVPacket* pkt, size_t& lane);
    // nextWithDecodeTime() with times made to rise and the delays applied.
    int readTimedPacket(AVPacket* pkt, size_t& lane);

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
    // The container's start time, taken off every lane: a transport stream's clock
    // starts anywhere, the programme at 0.
    std::vector<int64_t> startTicks_;

    // Text subtitle lanes (SRT, ASS/SSA, WebVTT in Matroska and the like) are read at
    // import and merged by time into the demuxed packets; their streams are not demuxed
    // again.
    std::vector<int> textStreamOfLane_;                                              // -1 for other lanes
    std::vector<std::vector<std::pair<int64_t, std::vector<uint8_t>>>> textSamples_; // start ms, tx3g sample
    std::vector<std::vector<int64_t>> textDurations_;
    std::vector<size_t> textNext_;
    AVPacket* held_ = nullptr; // the next demuxed packet while text samples go first
    size_t heldLane_ = 0;
    bool heldValid_ = false;
    bool demuxEnded_ = false;
    int pendingIgnoredTags_ = 0; // ASS override tags left out, said after the stage

    // Matroska keeps presentation times only; FFmpeg works decode times out from them
    // but leaves the first frames of a stream with B-frames without one. Those frames
    // wait here until the first frame with a decode time, then get times counted back
    // from it, one frame apart.
    std::vector<std::deque<AVPacket*>> leading_;
    std::vector<bool> leadingDone_;
    std::deque<std::pair<size_t, AVPacket*>> ready_;
};

} // namespace mp4mux

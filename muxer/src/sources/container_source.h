#pragma once

// Inputs FFmpeg demuxes with their own timing: MP4/M4A/MOV, AVI, Ogg/Opus, raw audio
// (AAC, AC-3, MP2, MP3), Matroska.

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

    AddArgument argument_;
    TrackSettings settings_;
    std::string kindName_;
    AVFormatContext* ctx_ = nullptr;
    std::vector<int64_t> trackIds_; // what "#N" names, per stream
    std::vector<int> laneOfStream_; // -1 for streams not taken
    std::vector<int64_t> lastDts_;
    std::vector<int64_t> delayTicks_;
    int selections_ = 1;
};

} // namespace mp4mux

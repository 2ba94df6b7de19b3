#pragma once

// Inputs FFmpeg demuxes with their own timing: MP4/M4A/MOV, AVI, Ogg/Opus, raw audio
// (AAC, AC-3, E-AC-3, MP2, MP3, FLAC), Matroska/WebM, MPEG-TS/M2TS.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sources/copied_sample_reader.h"
#include "sources/decode_order_video.h"
#include "sources/matroska_tracks.h"
#include "sources/track_source.h"

namespace mp4mux {

// One event of a text subtitle track inside a container (SRT, ASS/SSA, WebVTT), as stored.
struct TextEvent {
    int64_t startMs = 0;
    int64_t endMs = -1; // -1: until the next event
    std::string payload;
};

struct TextSample {
    int64_t startMs = 0;
    int64_t durationMs = 0;
    std::vector<uint8_t> body; // one MP4 timed text sample
};

// Turns such a track into MP4 timed text. The text readers sit above the sources, so
// whoever makes the source hands their conversion in.
class TextTrackConverter {
  public:
    virtual ~TextTrackConverter() = default;
    // The sample description of the MP4 text track.
    virtual std::vector<uint8_t> sampleDescription() const = 0;
    // The events of one track to back-to-back samples from 0; codecHeader is the
    // track's codec data (an ASS track's script header). Tags the text track cannot
    // show are counted in ignoredTags.
    virtual std::vector<TextSample> convert(AVCodecID codec, const std::string& codecHeader,
                                            std::vector<TextEvent> events, int& ignoredTags) const = 0;
    // Says once how many tags an input's text tracks left out.
    virtual void reportIgnoredTags(const std::string& path, int count) const = 0;
};

class ContainerSource : public TrackSource {
  public:
    // kindName names the input in messages ("an MP4 file"); text converts the text
    // subtitle tracks (without it they are refused).
    ContainerSource(const AddArgument& argument, const TrackSettings& settings, std::string kindName,
                    std::shared_ptr<const TextTrackConverter> text = nullptr);
    ~ContainerSource() override;

    bool open(ProgressMeter& meter, std::string& error) override;
    // Sets up the write stage's reading of samples to copy, where it can.
    void beginWriting() override;
    int readPacket(AVPacket* pkt, size_t& lane) override;
    int64_t readOffset() const override;
    int attach(const AddArgument& argument, const TrackSettings& settings, ProgressMeter& meter,
               std::string& error) override;

  private:
    bool selectStreams(const AddArgument& argument, const TrackSettings& settings, int selection,
                       std::string& error);
    // Whether the writer may copy this stream's samples from the file as they lie.
    bool copyable(const AVStream* st, bool countsFrames) const;
    // Why a stream cannot go into the MP4 file; empty when it can.
    std::string refusal(int index) const;
    // Import stage of text subtitle lanes from firstLane on: their cues become tx3g
    // samples, read ahead (see LaneState).
    bool readTextLanes(size_t firstLane, ProgressMeter& meter, std::string& error);
    // The next packet of the demuxer with a decode time (see LaneState::leading).
    int nextWithDecodeTime(AVPacket* pkt, size_t& lane);
    // nextWithDecodeTime() with times made to rise and the delays applied.
    int readTimedPacket(AVPacket* pkt, size_t& lane);

    AddArgument argument_;
    TrackSettings settings_;
    std::string kindName_;
    std::shared_ptr<const TextTrackConverter> text_;
    // The file the write stage's demuxer reads when the samples are copied (see
    // beginWriting), null otherwise. Declared before ctx_, which reads through it.
    std::unique_ptr<CopiedSampleReader> reader_;
    AVFormatContext* ctx_ = nullptr;
    std::vector<int64_t> trackIds_;              // what "#N" names, per stream
    std::vector<MatroskaTrack> matroskaEntries_; // per stream; empty outside Matroska
    std::vector<int> laneOfStream_;              // -1 for streams not taken
    void takeEncoderDelay(const AVPacket* pkt, size_t lane);
    // Import stage of lanes from firstLane on whose video needs presentation times
    // worked out (see decode_order_video.h).
    bool scanDecodeOrder(size_t firstLane, ProgressMeter& meter, std::string& error);
    bool probeLeadingPackets(size_t firstLane, std::string& error);
    // Times an audio packet by its frame length (see LaneState::countsFrames).
    void countFrames(AVPacket* pkt, size_t lane);
    // The next packet of a taken stream, B-frames unpacked and timed.
    int nextPacket(AVPacket* pkt, size_t& lane);

    // What the source keeps for each lane while it reads.
    struct LaneState {
        int64_t lastDts = AV_NOPTS_VALUE;
        bool started = false;
        std::unique_ptr<DecodeOrderVideo> reorder; // null when not needed
        int64_t encoderDelayTicks = 0;             // MP3 encoder delay, in the lane's time base
        int64_t delayTicks = 0;
        // The container's start time, taken off the lane: a transport stream's clock
        // starts anywhere, the programme at 0.
        int64_t startTicks = 0;
        // Text subtitle lanes (SRT, ASS/SSA, WebVTT in Matroska and the like) are read
        // at import and merged by time into the demuxed packets; their streams are not
        // demuxed again. textStream is -1 for other lanes.
        int textStream = -1;
        std::vector<TextSample> textSamples;
        size_t textNext = 0;
        // Matroska keeps presentation times only; FFmpeg works decode times out from
        // them but leaves the first frames of a stream with B-frames without one. Those
        // frames wait here until the first frame with a decode time, then get times
        // counted back from it, one frame apart.
        std::deque<AVPacket*> leading;
        bool leadingDone = false;
        AVRational streamTimeBase{1, 1000};
        // Decode times move back by this much, in the stream's time base, so no frame
        // is shown before it is decoded.
        int64_t ctsShift = 0;
        // Audio timed by its frame lengths in samples, not the container's clock;
        // frameClock is where the next frame starts, codecDelay what the decoder drops
        // at the start (in samples).
        bool countsFrames = false;
        int64_t frameClock = AV_NOPTS_VALUE;
        int64_t codecDelay = 0;
        // An Opus stream in Matroska without CodecDelay (see takeEncoderDelay()).
        bool preSkipUnstated = false;
        // The writer may copy the lane's samples from the file (see copyable()).
        bool copyable = false;
    };
    std::vector<LaneState> state_; // one per lane
    bool flushed_ = false;
    int selections_ = 1;

    AVPacket* held_ = nullptr; // the next demuxed packet while text samples go first
    size_t heldLane_ = 0;
    bool heldValid_ = false;
    bool demuxEnded_ = false;
    int pendingIgnoredTags_ = 0; // ASS override tags left out, said after the stage

    std::deque<std::pair<size_t, AVPacket*>> ready_;
};

} // namespace mp4mux

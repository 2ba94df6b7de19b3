#pragma once

// One "-add" input as a source of packets for one or more output tracks ("lanes").
// open() is the input's import stage; readPacket() then yields the packets of all its
// lanes in the input's decode order, timestamps in the lane's time base.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "common/track_settings.h"
#include "output/progress_meter.h"

namespace mp4mux {

struct Lane {
    AVCodecParameters* codecpar = nullptr; // owned by the source
    AVRational timeBase{1, 1000};
    AVRational frameRate{0, 1};
    std::string language;    // from the input, if any
    std::string handlerName; // from the input, if any
    bool hasHandlerName = false;
    std::vector<std::pair<AVPacketSideDataType, std::vector<uint8_t>>> sideData;
    int64_t estimatedBytes = 0;
    int64_t durationMs = 0; // as far as the import stage knows it, 0 when unknown
    // Samples the lane will give, when the input says so (0: unknown). Sizes the
    // room kept for the index at the front of the output.
    int64_t sampleCount = 0;
    int selection = 0;         // which "-add" of this source the lane belongs to (0: the first)
    uint32_t sourceTag = 0;    // the input's own codec tag (its sample entry), 0 when none
    int64_t sourceTrackId = 1; // the ID "#N" names it by, for messages
    // When not -1, the lane's packets stand for samples the writer copies from this
    // file: each packet's pos is where its sample starts and its size the sample's;
    // its bytes were not read (see copied_sample_reader.h).
    int copyFd = -1;
};

// "\"PATH\" track N (codec)", how messages name a lane.
std::string laneName(const std::string& path, const Lane& lane);

class TrackSource {
  public:
    virtual ~TrackSource();

    // Probes and, where timing must be worked out, scans the input; shows one
    // progress stage.
    virtual bool open(ProgressMeter& meter, std::string& error) = 0;
    const std::vector<Lane>& lanes() const { return lanes_; }
    // Called once every add is open, before the first readPacket(): the lanes are final.
    virtual void beginWriting() {}
    // 0 with a packet, AVERROR_EOF at the end, another negative AVERROR on failure.
    virtual int readPacket(AVPacket* pkt, size_t& lane) = 0;
    // Where in its file the last read got to, in bytes; -1 when the source cannot tell.
    // Read errors name it, so a user can tell a cut file from a bad disk.
    virtual int64_t readOffset() const { return -1; }
    // Another "-add" of the same file, served by this source's demuxer so the file is
    // read and indexed once; shows that add's own import stage. Returns the selection
    // number, 0 when this source cannot take it (it must then be opened on its own),
    // -1 with error set when the add is wrong.
    virtual int attach(const AddArgument&, const TrackSettings&, ProgressMeter&, std::string&) { return 0; }

  protected:
    std::vector<Lane> lanes_;
};

// OGG chapter text (.txt) and Matroska XML chapters (.xml).
bool isChapterFile(const std::string& path);

// MP4Box's stage title for a codec, e.g. "Importing AVC-H264".
std::string importTitle(AVCodecID codec);

// Opens a local file through FFmpeg: only the file protocol, whatever the name looks
// like (a name such as "http:x" or "concat:a|b" stays a local file name).
int openLocalInput(AVFormatContext** ctx, const std::string& path, const AVInputFormat* format);

std::string avErrorText(int err);
std::string lowerExtension(const std::string& path);

} // namespace mp4mux

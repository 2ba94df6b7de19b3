#pragma once

// Video stored in decode order with one time per frame and no presentation times
// (AVI). B-frames make the presentation order differ from the stored order, so the
// presentation times come from the bitstream, as for a raw stream: the picture order
// count of H.264/HEVC, the frame types of MPEG-4 Part 2 (B pictures are shown at
// once, the others when the next reference picture arrives). The import stage reads
// the stream once to learn every frame's place in presentation order; the write
// stage then stamps each frame with the stored time of the frame shown in its place,
// and decode times shifted back so that no frame is decoded after it is shown.
//
// MPEG-4 Part 2 from Xvid/DivX is often "packed": a P and the following B picture
// in one chunk, then a tiny not-coded picture (N-VOP) as placeholder. FFmpeg's
// mpeg4_unpack_bframes filter splits them; placeholders still left (a dropped frame)
// carry no picture and are not written: the frame before them lasts longer. Such an
// encoder writes one chunk per frame it is given, so while it holds back the frames
// a B picture needs it writes empty chunks after the first frame; those stand for no
// time on screen, and the frames after them are shown that much earlier.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include "sources/raw_video_source.h"

namespace mp4mux {

class DecodeOrderVideo {
  public:
    ~DecodeOrderVideo();

    // Whether a stream of this input needs it: video that may hold B-frames in a
    // container that keeps decode times only.
    static bool needed(const AVFormatContext* ctx, const AVStream* st);

    bool init(const AVCodecParameters* par, std::string& error);
    // Passes one demuxed packet in (nullptr at the end of the stream); the frames to
    // write come out of next() afterwards.
    int send(AVPacket* pkt);
    // 0 with a frame, AVERROR(EAGAIN) when more input is needed, AVERROR_EOF after the end.
    int next(AVPacket* pkt);

    // Whether a chunk passed to send() held more than one picture (Xvid's packed form).
    bool packed() const { return packed_; }

    // Import stage: notes a frame from next(); finish() after the last one, saying
    // whether the frames came from a packed stream.
    void note(const AVPacket* pkt);
    void finish(bool packed);
    // Write stage: gives the frame from next() its presentation and decode times.
    void stamp(AVPacket* pkt);

  private:
    struct Frame {
        int64_t time = 0;
        RawFrame order; // order and key, display after finish()
    };
    bool notCoded(const AVPacket* pkt);
    int pictureType(const AVPacket* pkt); // AV_PICTURE_TYPE_*, or 0 when not known

    AVCodecID codec_ = AV_CODEC_ID_NONE;
    AVBSFContext* unpack_ = nullptr;         // MPEG-4 Part 2 only
    AVCodecParserContext* parser_ = nullptr; // H.264 and HEVC: picture order counts
    AVCodecContext* parserContext_ = nullptr;
    std::deque<AVPacket*> ready_;
    bool ended_ = false;
    int timeIncrementBits_ = 0; // from the MPEG-4 video object layer, 0 until known
    bool packed_ = false;       // a chunk held more than one picture

    std::vector<int64_t> times_;
    std::vector<RawFrame> frames_;
    int32_t displayCounter_ = 0;
    int64_t pendingAnchor_ = -1;
    std::vector<int64_t> presentation_; // per frame in decode order, after finish()
    int64_t shift_ = 0;
    size_t stamped_ = 0;
};

} // namespace mp4mux

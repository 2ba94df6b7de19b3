/*
 * Works out presentation times for H.264, HEVC and MPEG-4 video read from AVI, where only decode
 * order is stored. send() and next() form a queue: H.264/HEVC packets pass through as clones,
 * while MPEG-4 packets go through the mpeg4_unpack_bframes filter and not-coded VOPs are dropped
 * on the way out. note() is called for every packet in decode order to record its decode time and
 * display rank. finish() then turns those ranks into presentation times, and stamp() writes them
 * back into the same packets in the same order.
 */
#include "sources/decode_order_video.h"

#include <algorithm>
#include <cstring>

namespace mp4mux {

namespace {

// Reads bits most significant first; reading past the end yields 0 and marks the reader as overrun
// instead of failing, so callers check ok() once after a run of reads.
class Bits {
  public:
    Bits(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t u(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | bit();
        return v;
    }
    uint32_t bit() {
        if (pos_ >= size_ * 8) {
            overrun_ = true;
            return 0;
        }
        const uint32_t b = (data_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return b;
    }
    bool ok() const { return !overrun_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

// The byte after the next start code 00 00 01 xx with lo <= xx <= hi, from pos on;
// size when there is none.
size_t findMpeg4StartCode(const uint8_t* data, size_t size, size_t pos, uint8_t lo, uint8_t hi) {
    for (size_t i = pos; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] >= lo && data[i + 3] <= hi)
            return i + 4;
    }
    return size;
}

// Width of the VOP time increment, read from a video object layer header.
int timeIncrementBitsOf(const uint8_t* data, size_t size) {
    Bits b(data, size);
    b.u(1); // random_accessible_vol
    b.u(8); // video_object_type_indication
    int verid = 1;
    if (b.bit()) {
        verid = int(b.u(4));
        b.u(3);
    }
    if (b.u(4) == 15) // extended pixel aspect ratio
        b.u(16);
    if (b.bit()) { // vol_control_parameters
        b.u(3);
        if (b.bit()) // vbv_parameters
            b.u(79);
    }
    const uint32_t shape = b.u(2);
    if (shape == 3 && verid != 1)
        b.u(4);
    b.u(1);
    const uint32_t resolution = b.u(16);
    if (!b.ok() || resolution == 0)
        return 0;
    // The smallest width of at least one bit whose range covers the resolution: a resolution of 30
    // gives 5 bits (32 ≥ 30), and 1 gives 1.
    int bits = 1;
    while ((1u << bits) < resolution)
        ++bits;
    return bits;
}

} // namespace

// Frees the filter, the parser and its context, and any packets still queued but not taken by
// next().
DecodeOrderVideo::~DecodeOrderVideo() {
    av_bsf_free(&unpack_);
    av_parser_close(parser_);
    avcodec_free_context(&parserContext_);
    for (AVPacket* p : ready_)
        av_packet_free(&p);
}

bool DecodeOrderVideo::needed(const AVFormatContext* ctx, const AVStream* st) {
    const AVCodecID id = st->codecpar->codec_id;
    // Only AVI inputs carrying one of these three codecs go through this class.
    return std::strcmp(ctx->iformat->name, "avi") == 0 &&
           (id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG4);
}

bool DecodeOrderVideo::init(const AVCodecParameters* par, std::string& error) {
    codec_ = par->codec_id;
    if (codec_ == AV_CODEC_ID_MPEG4) {
        const AVBitStreamFilter* filter = av_bsf_get_by_name("mpeg4_unpack_bframes");
        if (!filter || av_bsf_alloc(filter, &unpack_) < 0 ||
            avcodec_parameters_copy(unpack_->par_in, par) < 0 || av_bsf_init(unpack_) < 0) {
            error = "cannot set up the MPEG-4 B-frame unpacker";
            return false;
        }
        // The increment width starts from the extradata's video object layer header when there is
        // one; pictureType() updates it later if a packet carries its own header.
        if (par->extradata) {
            const size_t vol = findMpeg4StartCode(par->extradata, size_t(par->extradata_size), 0, 0x20, 0x2f);
            if (vol < size_t(par->extradata_size))
                timeIncrementBits_ =
                    timeIncrementBitsOf(par->extradata + vol, size_t(par->extradata_size) - vol);
        }
        return true;
    }
    parser_ = av_parser_init(codec_);
    parserContext_ = avcodec_alloc_context3(nullptr);
    if (!parser_ || !parserContext_ || avcodec_parameters_to_context(parserContext_, par) < 0) {
        error = "no parser for this video format";
        return false;
    }
    // Each packet is one whole frame, so the parser reports per packet instead of buffering across
    // them.
    parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    return true;
}

int DecodeOrderVideo::send(AVPacket* pkt) {
    if (!unpack_) {
        // A null packet marks the end; with no filter there is nothing left to flush.
        if (!pkt) {
            ended_ = true;
            return 0;
        }
        AVPacket* copy = av_packet_clone(pkt);
        if (!copy)
            return AVERROR(ENOMEM);
        ready_.push_back(copy);
        return 0;
    }
    // Decided once, from the first packet: two VOP start codes in one chunk means the stream is
    // packed, which finish() needs in order to take out the empty chunks' gap.
    if (pkt && !packed_) {
        const size_t size = size_t(pkt->size);
        const size_t first = findMpeg4StartCode(pkt->data, size, 0, 0xb6, 0xb6);
        packed_ = first < size && findMpeg4StartCode(pkt->data, size, first, 0xb6, 0xb6) < size;
    }
    int ret = av_bsf_send_packet(unpack_, pkt);
    if (ret < 0)
        return ret;
    for (;;) {
        AVPacket* out = av_packet_alloc();
        if (!out)
            return AVERROR(ENOMEM);
        ret = av_bsf_receive_packet(unpack_, out);
        if (ret < 0) {
            av_packet_free(&out);
            if (ret == AVERROR_EOF)
                ended_ = true;
            // EAGAIN and EOF just mean the filter has nothing more for now, so they are not errors
            // here.
            return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
        }
        ready_.push_back(out);
    }
}

int DecodeOrderVideo::next(AVPacket* pkt) {
    while (!ready_.empty()) {
        AVPacket* p = ready_.front();
        ready_.pop_front();
        // Not-coded MPEG-4 VOPs are dropped here, so the caller never sees them.
        const bool skip = unpack_ && notCoded(p);
        if (!skip)
            av_packet_move_ref(pkt, p);
        av_packet_free(&p);
        if (!skip)
            return 0;
    }
    return ended_ ? AVERROR_EOF : AVERROR(EAGAIN);
}

int DecodeOrderVideo::pictureType(const AVPacket* pkt) {
    const size_t size = size_t(pkt->size);
    const size_t vol = findMpeg4StartCode(pkt->data, size, 0, 0x20, 0x2f);
    if (vol < size) {
        if (const int bits = timeIncrementBitsOf(pkt->data + vol, size - vol))
            timeIncrementBits_ = bits;
    }
    const size_t vop = findMpeg4StartCode(pkt->data, size, 0, 0xb6, 0xb6);
    if (vop >= size)
        return 0;
    // The top two bits after the VOP start code give the coding type.
    switch (pkt->data[vop] >> 6) {
    case 0:
        return AV_PICTURE_TYPE_I;
    case 1:
        return AV_PICTURE_TYPE_P;
    case 2:
        return AV_PICTURE_TYPE_B;
    default:
        return AV_PICTURE_TYPE_S;
    }
}

bool DecodeOrderVideo::notCoded(const AVPacket* pkt) {
    const size_t size = size_t(pkt->size);
    // Without a known increment width, the vop_coded bit cannot be found, so the frame counts as
    // coded.
    if (pictureType(pkt) == 0 || timeIncrementBits_ == 0)
        return false;
    const size_t vop = findMpeg4StartCode(pkt->data, size, 0, 0xb6, 0xb6);
    Bits b(pkt->data + vop, size - vop);
    b.u(2);
    while (b.bit() && b.ok()) {
    } // modulo_time_base
    b.u(1);
    b.u(timeIncrementBits_);
    b.u(1);
    // A zero vop_coded bit marks the VOP as not coded; an overrun also gives false.
    return b.ok() && b.bit() == 0; // vop_coded
}

void DecodeOrderVideo::note(const AVPacket* pkt) {
    RawFrame f;
    if (codec_ == AV_CODEC_ID_MPEG4) {
        const int type = pictureType(pkt);
        if (type == AV_PICTURE_TYPE_B) {
            f.order = displayCounter_++;
        } else {
            if (pendingAnchor_ >= 0)
                frames_[size_t(pendingAnchor_)].order = displayCounter_++;
            pendingAnchor_ = int64_t(frames_.size());
        }
        f.key = type == AV_PICTURE_TYPE_I;
    } else {
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser_, parserContext_, &out, &outSize, pkt->data, pkt->size, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        f.order = parser_->output_picture_number;
        f.key = parser_->key_frame == 1 || (pkt->flags & AV_PKT_FLAG_KEY);
    }
    // A packet without a DTS gets one tick after the previous time, or 0 for the first packet.
    times_.push_back(pkt->dts != AV_NOPTS_VALUE ? pkt->dts : times_.empty() ? 0 : times_.back() + 1);
    frames_.push_back(f);
}

void DecodeOrderVideo::finish(bool packed) {
    // The last anchor still waiting for a rank takes the next one.
    if (pendingAnchor_ >= 0)
        frames_[size_t(pendingAnchor_)].order = displayCounter_++;
    if (frames_.empty())
        return;
    // The first frame is treated as a key frame whatever its type.
    frames_.front().key = true;
    assignDisplayOrder(frames_);
    if (packed && times_.size() > 2) {
        // The encoder's empty chunks after the first frame: the gap there beyond one
        // frame's time (the shortest step between chunks) is taken out of every later time.
        int64_t step = INT64_MAX;
        for (size_t i = 1; i < times_.size(); ++i)
            if (times_[i] > times_[i - 1])
                step = std::min(step, times_[i] - times_[i - 1]);
        // Worked example: times 0, 3, 4, 5 give a step of 1 and a delay of 2, so the later times
        // become 1, 2, 3.
        const int64_t delay = times_[1] - times_[0] - step;
        if (step != INT64_MAX && delay > 0)
            for (size_t i = 1; i < times_.size(); ++i)
                times_[i] -= delay;
    }
    // The frame shown n-th takes the n-th stored time.
    std::vector<int64_t> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    presentation_.resize(frames_.size());
    shift_ = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        // Ranks are clamped into the range of the sorted times, so an out-of-range rank cannot
        // index past them.
        const size_t rank = std::min(size_t(std::max<int64_t>(frames_[i].display, 0)), sorted.size() - 1);
        presentation_[i] = sorted[rank];
        // shift_ is the largest amount by which a decode time runs ahead of its presentation time.
        // For I P B with times 0, 1, 2 and ranks 0, 2, 1, presentations are 0, 2, 1, shift_ is 1,
        // and the decode times become -1, 0, 1.
        shift_ = std::max(shift_, times_[i] - presentation_[i]);
    }
}

void DecodeOrderVideo::stamp(AVPacket* pkt) {
    // Packets must be stamped after finish(), in the order they were noted; any packet beyond
    // those is left untouched.
    if (stamped_ >= presentation_.size())
        return;
    pkt->pts = presentation_[stamped_];
    pkt->dts = times_[stamped_] - shift_;
    ++stamped_;
}

} // namespace mp4mux

/*
 * Imports a raw H.264, HEVC, MPEG-1/2 or MPEG-4 Part 2 stream in two passes. open() takes the
 * codec parameters from FFmpeg's probe and fixes a frame rate. scan() then splits the whole file
 * into frames, noting each one's offset, size, key flag and order value, using either the Annex B
 * scanner or FFmpeg's parser. finishScan() turns the order values into display ranks and a decode
 * shift, and swaps in an avcC/hvcC record when one can be made. readPacket() reads frames back by
 * offset in stored order, one tick each, converting to length-prefixed units when the record was
 * swapped in.
 */
#include "sources/raw_video_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "bitstream/stream_frame_rate.h"
#include "common/text_file.h"
#include "sources/annex_b_scanner.h"
#include "sources/length_prefixed_nal.h"

namespace mp4mux {

namespace {

constexpr size_t kScanChunk = 1 << 20;
constexpr size_t kReadBuffer = 1 << 20;

// Without ":fps=", an H.264 or HEVC stream's own timing information, else 25.
AVRational streamFrameRate(const std::string& path, AVCodecID id) {
    namespace bs = corvane::bitstream;
    if (id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC) {
        const auto rate = bs::readStreamFrameRate(
            pathFromUtf8(path), id == AV_CODEC_ID_H264 ? bs::VideoCodec::H264 : bs::VideoCodec::Hevc);
        int num = 0, den = 0;
        // The rate is reduced to fit int. A missing rate, or a reduced one that is not positive,
        // falls back to 25 fps, as do all other codecs.
        if (rate)
            av_reduce(&num, &den, rate->num, rate->den, INT32_MAX);
        if (num > 0 && den > 0)
            return AVRational{num, den};
    }
    return AVRational{25, 1};
}

bool isMpegVideo(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO || id == AV_CODEC_ID_MPEG4;
}

} // namespace

// Splits frames into runs and ranks them by order within each run. A frame's display value is its
// run's start index plus its rank, so display values form one sequence even when the order counter
// restarts. Returns the largest amount by which a frame's stored index exceeds its display value.
// The caller subtracts this shift from decode times so that no frame is decoded after it is shown.
int64_t assignDisplayOrder(std::vector<RawFrame>& frames) {
    size_t runStart = 0;
    int32_t runMin = 0;
    std::vector<size_t> idx;
    auto finishRun = [&](size_t end) {
        idx.clear();
        for (size_t i = runStart; i < end; ++i)
            idx.push_back(i);
        // stable_sort keeps stored order among equal order values, so duplicates get consecutive
        // ranks in the order they were stored.
        std::stable_sort(idx.begin(), idx.end(),
                         [&](size_t a, size_t b) { return frames[a].order < frames[b].order; });
        for (size_t rank = 0; rank < idx.size(); ++rank)
            frames[idx[rank]].display = int64_t(runStart + rank);
    };
    // Example: orders 0,4,2,1,3, then a key frame with order 0. The first run ranks to displays
    // 0,4,2,1,3 and the key frame starts a new run at display 5. The shift is max(0,-3,0,2,1,0) =
    // 2.
    for (size_t i = 0; i < frames.size(); ++i) {
        // Only a key frame whose order is at or below the run's minimum starts a new run; a key
        // frame with a higher order is ranked within the current run.
        if (i > runStart && frames[i].key && frames[i].order <= runMin) {
            finishRun(i);
            runStart = i;
        }
        // runMin is the smallest order in the current run, reset by the run's first frame.
        if (i == runStart || frames[i].order < runMin)
            runMin = frames[i].order;
    }
    finishRun(frames.size());
    int64_t shift = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        shift = std::max<int64_t>(shift, int64_t(i) - frames[i].display);
    return shift;
}

RawVideoSource::RawVideoSource(const AddArgument& argument, const TrackSettings& settings, const char* format,
                               std::string kindName)
    : argument_(argument), settings_(settings), format_(format), kindName_(std::move(kindName)) {}

RawVideoSource::~RawVideoSource() {
    if (file_)
        std::fclose(file_);
}

bool RawVideoSource::open(ProgressMeter& meter, std::string& error) {
    // The codec parameters (size, profile, parameter sets) come from FFmpeg's probe.
    AVFormatContext* ctx = nullptr;
    // Forcing format_ as the input format keeps FFmpeg from picking another demuxer for the file.
    int ret = openLocalInput(&ctx, argument_.path, av_find_input_format(format_));
    if (ret < 0) {
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + avErrorText(ret);
        return false;
    }
    ret = avformat_find_stream_info(ctx, nullptr);
    // A raw stream must yield exactly one stream, and that stream must have a width; without one
    // the parameter sets were not found.
    if (ret < 0 || ctx->nb_streams != 1 || ctx->streams[0]->codecpar->codec_id == AV_CODEC_ID_NONE ||
        ctx->streams[0]->codecpar->width <= 0) {
        avformat_close_input(&ctx);
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ +
                ": no picture size or parameter sets found";
        return false;
    }
    // A raw stream's only track has ID 1, so selecting any other ID, or selecting audio, is an
    // error.
    if (argument_.trackId && *argument_.trackId != 1) {
        avformat_close_input(&ctx);
        error = "no track with ID " + std::to_string(*argument_.trackId) + " in \"" + argument_.path + "\"";
        return false;
    }
    if (argument_.trackKind == TrackKind::Audio) {
        avformat_close_input(&ctx);
        error = "no audio track in \"" + argument_.path + "\": it is " + kindName_;
        return false;
    }
    Lane lane;
    lane.codecpar = avcodec_parameters_alloc();
    avcodec_parameters_copy(lane.codecpar, ctx->streams[0]->codecpar);
    // The tag is cleared so the MP4 muxer chooses its own for the codec.
    lane.codecpar->codec_tag = 0;
    avformat_close_input(&ctx);

    // A :fps= setting wins over the stream's own timing. The time base is the rate's inverse, so
    // pts and dts count frames: at 30000/1001 fps one tick is 1001/30000 s.
    const AVRational fps = settings_.fps.value_or(streamFrameRate(argument_.path, lane.codecpar->codec_id));
    lane.frameRate = fps;
    lane.timeBase = AVRational{fps.den, fps.num}; // one tick per frame
    lanes_.push_back(lane);
    // The delay becomes whole frame ticks: 100 ms at 25 fps is 2.5 ticks, which av_rescale_q
    // rounds to 3.
    delayTicks_ = av_rescale_q(settings_.delayMs, AVRational{1, 1000}, lanes_[0].timeBase);

    meter.begin(importTitle(lanes_[0].codecpar->codec_id));
    if (!scan(meter, error))
        return false;
    meter.end();
    return true;
}

bool RawVideoSource::scan(ProgressMeter& meter, std::string& error) {
    const AVCodecID codecId = lanes_[0].codecpar->codec_id;
    if (codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC) {
        // Our own splitter reads H.264 and HEVC many times faster than FFmpeg's parser;
        // the parser stays for what the splitter does not read.
        const AnnexBScanResult result = scanAnnexB(
            argument_.path, codecId == AV_CODEC_ID_HEVC, frames_,
            [&meter](double done, double total) { meter.update(done, total); }, error);
        // Done means the splitter filled frames_. Any other result that is not Failed means it
        // cannot handle this stream, so its partial frames and message are dropped and FFmpeg's
        // parser reads the file from the start.
        if (result == AnnexBScanResult::Failed)
            return false;
        if (result == AnnexBScanResult::Done)
            return finishScan(error);
        frames_.clear();
        error.clear();
    }
    FILE* in = std::fopen(argument_.path.c_str(), "rb");
    if (!in) {
        error = "cannot open \"" + argument_.path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // The total is for the progress meter only, and is 0 when fstat fails.
    const double total = ::fstat(fileno(in), &st) == 0 ? double(st.st_size) : 0.0;
    const AVCodecID codec = lanes_[0].codecpar->codec_id;
    AVCodecParserContext* parser = av_parser_init(codec);
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    if (!parser || !avctx) {
        std::fclose(in);
        av_parser_close(parser);
        avcodec_free_context(&avctx);
        error = "no parser for this video format";
        return false;
    }
    avcodec_parameters_to_context(avctx, lanes_[0].codecpar);

    // The zeroed padding past each read is there because the parser may read beyond the bytes it
    // is given.
    std::vector<uint8_t> chunk(kScanChunk + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    // fed, the file offset of the chunk's first byte, is passed as the parser's position, so
    // frame_offset gives each frame's start in the file.
    int64_t fed = 0;
    // MPEG-1/2/4 Part 2: B pictures are shown at once, the others when the next
    // reference picture arrives.
    int32_t displayCounter = 0;
    int64_t pendingAnchor = -1;
    const bool mpeg = isMpegVideo(codec);
    int64_t expected = 0;
    // Frames must tile the file: each one starts where the previous one ended, which
    // lets the write stage read them back by position.
    auto take = [&](int outSize) {
        RawFrame f;
        f.offset = parser->frame_offset;
        f.size = outSize;
        if (mpeg) {
            if (parser->pict_type == AV_PICTURE_TYPE_B) {
                f.order = displayCounter++;
            } else {
                if (pendingAnchor >= 0)
                    frames_[size_t(pendingAnchor)].order = displayCounter++;
                pendingAnchor = int64_t(frames_.size());
            }
            f.key = parser->pict_type == AV_PICTURE_TYPE_I;
        } else {
            f.key = parser->key_frame == 1;
            f.order = parser->output_picture_number;
        }
        // A frame starting before the previous one ended means the parser's frames do not tile the
        // file. Only the first such message is kept; reading goes on, and the scan then fails with
        // it.
        if (f.offset < expected && error.empty())
            error = "cannot split \"" + argument_.path + "\" into frames";
        expected = f.offset + f.size;
        frames_.push_back(f);
    };
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, kScanChunk, in);
        if (n == 0) {
            if (std::ferror(in))
                error = "cannot read \"" + argument_.path + "\": " + std::strerror(errno);
            break;
        }
        const uint8_t* data = chunk.data();
        int left = int(n);
        while (left > 0) {
            uint8_t* out = nullptr;
            int outSize = 0;
            // The parser may consume input without returning a frame; used advances through the
            // chunk until all of it is consumed.
            const int used = av_parser_parse2(parser, avctx, &out, &outSize, data, left, AV_NOPTS_VALUE,
                                              AV_NOPTS_VALUE, fed);
            data += used;
            left -= used;
            if (outSize > 0)
                take(outSize);
        }
        fed += int64_t(n);
        meter.update(double(fed), total);
    }
    // A final call with no data flushes the frame the parser still holds; it is skipped when an
    // error is already set.
    if (error.empty()) {
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser, avctx, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, fed);
        if (outSize > 0)
            take(outSize);
    }
    if (mpeg && pendingAnchor >= 0)
        frames_[size_t(pendingAnchor)].order = displayCounter++;
    av_parser_close(parser);
    avcodec_free_context(&avctx);
    std::fclose(in);
    if (!error.empty())
        return false;
    return finishScan(error);
}

bool RawVideoSource::finishScan(std::string& error) {
    if (frames_.empty()) {
        error = "no video frames in \"" + argument_.path + "\"";
        return false;
    }
    // Marking the first frame as key makes it start a run in assignDisplayOrder and opens the
    // output on a key frame.
    if (!frames_.front().key)
        frames_.front().key = true; // the stream has to start somewhere
    // shift_ is the decode delay in frames; readPacket subtracts it from every dts.
    shift_ = assignDisplayOrder(frames_);
    std::vector<uint8_t> record;
    // When a record can be made, it replaces the start-code extradata, and lengthPrefixed_ makes
    // readPacket convert every frame. If the allocation fails, frames stay in start-code form.
    if (configurationRecord(lanes_[0].codecpar, record)) {
        AVCodecParameters* par = lanes_[0].codecpar;
        auto* data = static_cast<uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (data) {
            std::copy(record.begin(), record.end(), data);
            av_freep(&par->extradata);
            par->extradata = data;
            par->extradata_size = int(record.size());
            lengthPrefixed_ = true;
        }
    }
    // The sizes are those of the stored start-code frames, so after conversion the byte count is
    // an estimate.
    int64_t totalBytes = 0;
    for (const RawFrame& f : frames_)
        totalBytes += f.size;
    lanes_[0].estimatedBytes = totalBytes;
    lanes_[0].sampleCount = int64_t(frames_.size());
    // Frame count in ticks converted to ms, plus the delay: 250 frames at 25 fps with a 100 ms
    // delay give 10000 + 100 = 10100 ms.
    lanes_[0].durationMs =
        av_rescale_q(int64_t(frames_.size()), lanes_[0].timeBase, AVRational{1, 1000}) + settings_.delayMs;
    return true;
}

// Frames come out in stored order. The file is opened on the first call and stays open until the
// destructor closes it.
int RawVideoSource::readPacket(AVPacket* pkt, size_t& lane) {
    if (next_ >= frames_.size())
        return AVERROR_EOF;
    if (!file_) {
        file_ = std::fopen(argument_.path.c_str(), "rb");
        if (!file_)
            return AVERROR(errno);
        // Converted frames are read whole into access_, straight from the file: a
        // stdio buffer would only add a copy.
        if (lengthPrefixed_)
            std::setvbuf(file_, nullptr, _IONBF, 0);
        else
            std::setvbuf(file_, nullptr, _IOFBF, kReadBuffer);
        filePos_ = 0;
    }
    const RawFrame& f = frames_[next_];
    // A seek is needed only when a frame does not start where the last read ended, such as a first
    // frame past offset 0.
    if (f.offset != filePos_) {
        if (fseeko(file_, off_t(f.offset), SEEK_SET) != 0)
            return AVERROR(errno);
        filePos_ = f.offset;
    }
    if (lengthPrefixed_) {
        // access_ only grows, so it is reused for every frame and stays as large as the largest
        // frame seen.
        if (access_.size() < size_t(f.size))
            access_.resize(size_t(f.size));
        if (std::fread(access_.data(), 1, size_t(f.size), file_) != size_t(f.size))
            return AVERROR(EIO);
        const int ret = toLengthPrefixed(access_.data(), size_t(f.size), pkt, nals_);
        if (ret < 0)
            return ret;
    } else {
        const int ret = av_new_packet(pkt, f.size);
        if (ret < 0)
            return ret;
        if (std::fread(pkt->data, 1, size_t(f.size), file_) != size_t(f.size)) {
            av_packet_unref(pkt);
            return AVERROR(EIO);
        }
    }
    filePos_ += f.size;
    // pts is the display value and dts the stored index less shift_, both plus the delay. Because
    // shift_ is the largest index minus display, every dts is at or below its pts; with shift_ 2
    // the first frame's dts is -2 before the delay.
    pkt->pts = f.display + delayTicks_;
    pkt->dts = int64_t(next_) - shift_ + delayTicks_;
    // Each frame lasts one tick, which is one frame period in this time base.
    pkt->duration = 1;
    if (f.key)
        pkt->flags |= AV_PKT_FLAG_KEY;
    lane = 0;
    ++next_;
    return 0;
}

} // namespace mp4mux

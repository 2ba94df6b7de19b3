#include "sources/container_source.h"

#include <cstring>
#include <sys/stat.h>

#include "sources/decode_order_video.h"
#include "sources/ogg_serials.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace mp4mux {

namespace {

bool usable(const AVStream* st) {
    const AVMediaType type = st->codecpar->codec_type;
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    if (st->codecpar->codec_id == AV_CODEC_ID_NONE)
        return false;
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_SUBTITLE;
}

// The ID a "#N" selector names for each stream: the one MediaInfo shows, which the
// program writes. MP4 tracks have their track ID, Ogg streams their serial number;
// elsewhere N counts the streams from 1.
std::vector<int64_t> trackIdsOf(const AVFormatContext* ctx, const std::string& path) {
    const char* name = ctx->iformat->name;
    std::vector<int64_t> ids;
    std::vector<uint32_t> serials;
    if (std::strcmp(name, "ogg") == 0)
        serials = readOggSerials(path);
    const bool mp4 = std::strstr(name, "mov") || std::strstr(name, "mp4");
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (mp4)
            ids.push_back(ctx->streams[i]->id);
        else if (i < serials.size())
            ids.push_back(serials[i]);
        else
            ids.push_back(int64_t(i) + 1);
    }
    return ids;
}

} // namespace

ContainerSource::ContainerSource(const AddArgument& argument, const TrackSettings& settings,
                                 std::string kindName)
    : argument_(argument), settings_(settings), kindName_(std::move(kindName)) {}

ContainerSource::~ContainerSource() {
    avformat_close_input(&ctx_);
}

bool ContainerSource::selectStreams(const AddArgument& argument, const TrackSettings& settings, int selection,
                                    std::string& error) {
    if (laneOfStream_.size() != ctx_->nb_streams)
        laneOfStream_.assign(ctx_->nb_streams, -1);
    std::vector<int> chosen;
    if (!argument.trackId) {
        for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
            if (usable(ctx_->streams[i]))
                chosen.push_back(int(i));
        }
        if (chosen.empty()) {
            error = "no video, audio or subtitle track in \"" + argument.path + "\"";
            return false;
        }
    } else {
        const int64_t wanted = *argument.trackId;
        int found = -1;
        for (unsigned i = 0; i < ctx_->nb_streams && found < 0; ++i) {
            if (i < trackIds_.size() && trackIds_[i] == wanted)
                found = int(i);
        }
        // "#1" also names the single track of a file, whatever its own number.
        if (found < 0 && wanted == 1) {
            int count = 0;
            for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
                if (usable(ctx_->streams[i])) {
                    ++count;
                    found = int(i);
                }
            }
            if (count != 1)
                found = -1;
        }
        if (found < 0) {
            error = "no track with ID " + std::to_string(wanted) + " in \"" + argument.path + "\"";
            return false;
        }
        if (!usable(ctx_->streams[found])) {
            error = "track " + std::to_string(wanted) + " of \"" + argument.path +
                    "\" is not a video, audio or subtitle track that can be muxed";
            return false;
        }
        chosen.push_back(found);
    }

    struct stat st;
    const int64_t fileSize = ::stat(argument.path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
    const double durationSec = ctx_->duration > 0 ? double(ctx_->duration) / AV_TIME_BASE : 0.0;
    for (int index : chosen) {
        if (laneOfStream_[index] >= 0) {
            error.clear();
            return false; // the same track twice: needs a demuxer of its own
        }
    }
    for (int index : chosen) {
        AVStream* in = ctx_->streams[index];
        Lane lane;
        lane.selection = selection;
        lane.codecpar = avcodec_parameters_alloc();
        avcodec_parameters_copy(lane.codecpar, in->codecpar);
        lane.codecpar->codec_tag = 0;
        lane.timeBase = in->time_base;
        lane.frameRate = in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate;
        if (const AVDictionaryEntry* e = av_dict_get(in->metadata, "language", nullptr, 0))
            lane.language = e->value;
        if (const AVDictionaryEntry* e = av_dict_get(in->metadata, "handler_name", nullptr, 0)) {
            lane.handlerName = e->value;
            lane.hasHandlerName = true;
        } else if (const AVDictionaryEntry* t = av_dict_get(in->metadata, "title", nullptr, 0)) {
            lane.handlerName = t->value;
            lane.hasHandlerName = true;
        }
        for (int i = 0; i < in->nb_side_data; ++i) {
            const AVPacketSideData& sd = in->side_data[i];
            lane.sideData.emplace_back(sd.type, std::vector<uint8_t>(sd.data, sd.data + sd.size));
        }
        if (chosen.size() == ctx_->nb_streams || ctx_->nb_streams == 1)
            lane.estimatedBytes = fileSize / int64_t(chosen.size());
        else if (in->codecpar->bit_rate > 0 && durationSec > 0)
            lane.estimatedBytes = int64_t(double(in->codecpar->bit_rate) * durationSec / 8.0);
        else
            lane.estimatedBytes = fileSize / int64_t(ctx_->nb_streams);
        if (in->duration > 0 && in->duration != AV_NOPTS_VALUE)
            lane.durationMs = av_rescale_q(in->duration, in->time_base, AVRational{1, 1000});
        else if (ctx_->duration > 0)
            lane.durationMs = ctx_->duration / 1000;
        lane.durationMs += settings.delayMs;
        // MP4 counts its samples exactly; elsewhere (AVI audio chunks, say) a count may
        // be of something else, and the estimate from the duration is safer.
        if (in->nb_frames > 0 && std::strstr(ctx_->iformat->name, "mp4"))
            lane.sampleCount = in->nb_frames;
        laneOfStream_[index] = int(lanes_.size());
        lanes_.push_back(lane);
        lastDts_.push_back(AV_NOPTS_VALUE);
        started_.push_back(false);
        reorder_.emplace_back();
        if (DecodeOrderVideo::needed(ctx_, in)) {
            reorder_.back() = std::make_unique<DecodeOrderVideo>();
            if (!reorder_.back()->init(in->codecpar, error))
                return false;
        }
        encoderDelayTicks_.push_back(0);
        delayTicks_.push_back(av_rescale_q(settings.delayMs, AVRational{1, 1000}, in->time_base));
    }
    for (unsigned i = 0; i < ctx_->nb_streams; ++i)
        ctx_->streams[i]->discard = laneOfStream_[i] < 0 ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    return true;
}

int ContainerSource::attach(const AddArgument& argument, const TrackSettings& settings, ProgressMeter& meter,
                            std::string& error) {
    error.clear();
    const size_t before = lanes_.size();
    if (!selectStreams(argument, settings, selections_, error))
        return error.empty() ? 0 : -1;
    meter.begin(importTitle(lanes_[before].codecpar->codec_id));
    if (!scanDecodeOrder(before, meter, error))
        return -1;
    meter.end();
    return selections_++;
}

bool ContainerSource::open(ProgressMeter& meter, std::string& error) {
    int ret = openLocalInput(&ctx_, argument_.path, nullptr);
    if (ret < 0) {
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + avErrorText(ret);
        return false;
    }
    ret = avformat_find_stream_info(ctx_, nullptr);
    if (ret < 0) {
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + avErrorText(ret);
        return false;
    }
    trackIds_ = trackIdsOf(ctx_, argument_.path);
    if (!selectStreams(argument_, settings_, 0, error)) {
        if (error.empty())
            error = "cannot select the tracks of \"" + argument_.path + "\"";
        return false;
    }
    meter.begin(importTitle(lanes_.front().codecpar->codec_id));
    if (!scanDecodeOrder(0, meter, error))
        return false;
    meter.end();
    return true;
}

bool ContainerSource::scanDecodeOrder(size_t firstLane, ProgressMeter& meter, std::string& error) {
    std::vector<int> streamLane; // lane to scan per stream, -1 for none
    bool any = false;
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        const int lane = laneOfStream_[i];
        const bool scan = lane >= int(firstLane) && reorder_[size_t(lane)];
        streamLane.push_back(scan ? lane : -1);
        any = any || scan;
    }
    if (!any)
        return true;
    // A demuxer of its own, so the write stage starts from the top of the file.
    AVFormatContext* scanCtx = nullptr;
    int ret = openLocalInput(&scanCtx, argument_.path, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(scanCtx, nullptr);
    if (ret < 0 || scanCtx->nb_streams != ctx_->nb_streams) {
        avformat_close_input(&scanCtx);
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + avErrorText(ret);
        return false;
    }
    for (unsigned i = 0; i < scanCtx->nb_streams; ++i)
        scanCtx->streams[i]->discard = streamLane[i] < 0 ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    const int64_t total = avio_size(scanCtx->pb);
    AVPacket* pkt = av_packet_alloc();
    AVPacket* frame = av_packet_alloc();
    // Scanning works on copies: the write stage runs its own filters from the start.
    std::vector<std::unique_ptr<DecodeOrderVideo>> scanners(lanes_.size());
    for (size_t lane = firstLane; lane < lanes_.size(); ++lane) {
        if (reorder_[lane]) {
            scanners[lane] = std::make_unique<DecodeOrderVideo>();
            scanners[lane]->init(lanes_[lane].codecpar, error);
        }
    }
    auto drain = [&](size_t lane) {
        while (scanners[lane]->next(frame) == 0) {
            reorder_[lane]->note(frame);
            av_packet_unref(frame);
        }
    };
    int count = 0;
    while ((ret = av_read_frame(scanCtx, pkt)) >= 0) {
        const int lane = pkt->stream_index < int(streamLane.size()) ? streamLane[pkt->stream_index] : -1;
        if (lane >= 0) {
            scanners[size_t(lane)]->send(pkt);
            drain(size_t(lane));
        }
        av_packet_unref(pkt);
        if (++count % 256 == 0 && total > 0)
            meter.update(double(avio_tell(scanCtx->pb)), double(total));
    }
    for (size_t lane = firstLane; lane < lanes_.size(); ++lane) {
        if (!scanners[lane])
            continue;
        scanners[lane]->send(nullptr);
        drain(lane);
        reorder_[lane]->finish();
    }
    av_packet_free(&pkt);
    av_packet_free(&frame);
    avformat_close_input(&scanCtx);
    if (ret != AVERROR_EOF) {
        error = "cannot read \"" + argument_.path + "\": " + avErrorText(ret);
        return false;
    }
    return true;
}

void ContainerSource::takeEncoderDelay(const AVPacket* pkt, size_t lane) {
    // An MP3 with a LAME/Xing header names the encoder delay, which FFmpeg hands over
    // as samples to skip on the first packet. The packets are moved that much earlier,
    // so the writer's edit list starts the track after them, as for AAC priming.
    const AVCodecParameters* par = lanes_[lane].codecpar;
    if (par->codec_id != AV_CODEC_ID_MP3 || par->sample_rate <= 0)
        return;
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 4)
        return;
    const int64_t samples = int64_t(AV_RL32(skip));
    encoderDelayTicks_[lane] = av_rescale_q(samples, AVRational{1, par->sample_rate}, lanes_[lane].timeBase);
}

int ContainerSource::nextPacket(AVPacket* pkt, size_t& lane) {
    for (;;) {
        const int ret = av_read_frame(ctx_, pkt);
        if (ret == AVERROR_EOF) {
            // What the B-frame unpackers still hold comes last.
            if (!flushed_) {
                flushed_ = true;
                for (auto& video : reorder_)
                    if (video)
                        video->send(nullptr);
            }
            for (size_t i = 0; i < reorder_.size(); ++i) {
                if (reorder_[i] && reorder_[i]->next(pkt) == 0) {
                    lane = i;
                    reorder_[i]->stamp(pkt);
                    return 0;
                }
            }
            return ret;
        }
        if (ret < 0)
            return ret;
        const int index =
            pkt->stream_index < int(laneOfStream_.size()) ? laneOfStream_[pkt->stream_index] : -1;
        if (index < 0) {
            av_packet_unref(pkt);
            continue;
        }
        lane = size_t(index);
        if (DecodeOrderVideo* video = reorder_[lane].get()) {
            const int sent = video->send(pkt);
            av_packet_unref(pkt);
            if (sent < 0)
                return sent;
            if (video->next(pkt) != 0)
                continue;
            video->stamp(pkt);
        }
        return 0;
    }
}

int64_t ContainerSource::readOffset() const {
    return ctx_ && ctx_->pb ? avio_tell(ctx_->pb) : -1;
}

int ContainerSource::readPacket(AVPacket* pkt, size_t& lane) {
    for (;;) {
        const int ret = nextPacket(pkt, lane);
        if (ret < 0)
            return ret;
        // Packets without a decode time take the presentation time or follow the
        // previous one; decode times must rise strictly within a track.
        int64_t& last = lastDts_[lane];
        if (pkt->dts == AV_NOPTS_VALUE)
            pkt->dts = pkt->pts != AV_NOPTS_VALUE && last == AV_NOPTS_VALUE ? pkt->pts
                       : last == AV_NOPTS_VALUE                             ? 0
                                                                            : last + 1;
        if (last != AV_NOPTS_VALUE && pkt->dts <= last)
            pkt->dts = last + 1;
        if (pkt->pts == AV_NOPTS_VALUE || pkt->pts < pkt->dts)
            pkt->pts = pkt->dts;
        last = pkt->dts;
        if (!started_[lane]) {
            started_[lane] = true;
            takeEncoderDelay(pkt, lane);
        }
        pkt->dts += delayTicks_[lane] - encoderDelayTicks_[lane];
        pkt->pts += delayTicks_[lane] - encoderDelayTicks_[lane];
        pkt->pos = -1;
        return 0;
    }
}

} // namespace mp4mux

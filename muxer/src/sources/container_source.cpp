#include "sources/container_source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "sources/audio_frames.h"
#include "sources/decode_order_video.h"
#include "sources/matroska_tracks.h"
#include "sources/ogg_serials.h"

extern "C" {
#include <libavutil/encryption_info.h>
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
// program writes.
// - MP4/MOV: the track ID (tkhd), which FFmpeg keeps as the stream id.
// - Matroska/WebM: the TrackNumber of the stream's TrackEntry (1, 2, 3... as mkvmerge
//   writes them, but any number a muxer chose); FFmpeg does not keep it, so it is read
//   from the file (matroska_tracks.h) and matched to the streams in order and by type.
// - MPEG-TS/M2TS: the PID of the elementary stream (256, 257... or 4113, 4352... on
//   Blu-ray), which FFmpeg keeps as the stream id.
// - Ogg: the serial number of the logical stream.
// Elsewhere (AVI, raw audio, FLAC) N counts the streams from 1.
// entryOf gets, per stream, the Matroska TrackEntry matched to it (empty elsewhere).
std::vector<int64_t> trackIdsOf(const AVFormatContext* ctx, const std::string& path,
                                std::vector<MatroskaTrack>& entryOf) {
    const char* name = ctx->iformat->name;
    std::vector<int64_t> ids;
    std::vector<uint32_t> serials;
    if (std::strcmp(name, "ogg") == 0)
        serials = readOggSerials(path);
    const bool mp4 = std::strstr(name, "mov") || std::strstr(name, "mp4");
    const bool ts = std::strcmp(name, "mpegts") == 0;
    const bool matroska = std::strstr(name, "matroska") != nullptr;
    const std::vector<MatroskaTrack> entries =
        matroska ? readMatroskaTracks(path) : std::vector<MatroskaTrack>{};
    size_t nextEntry = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (mp4 || ts) {
            ids.push_back(st->id);
        } else if (matroska && !entries.empty()) {
            const int type = matroskaTrackType(st->codecpar->codec_type);
            size_t k = nextEntry;
            while (k < entries.size() && entries[k].type != type)
                ++k;
            if (type != 0 && k < entries.size()) {
                ids.push_back(int64_t(entries[k].number));
                entryOf.resize(i + 1);
                entryOf[i] = entries[k];
                nextEntry = k + 1;
            } else {
                ids.push_back(-1); // attachments: no track, no number
            }
        } else if (i < serials.size()) {
            ids.push_back(serials[i]);
        } else {
            ids.push_back(int64_t(i) + 1);
        }
    }
    entryOf.resize(ctx->nb_streams);
    return ids;
}

// FFmpeg's Matroska reader of this age knows no WebVTT track (S_TEXT/WEBVTT): it gives
// such a stream no codec, though its blocks are the cues' text as for SRT. Named here
// so that it is taken like the other text tracks.
void nameUnknownCodecs(AVFormatContext* ctx, const std::vector<MatroskaTrack>& entryOf) {
    for (unsigned i = 0; i < ctx->nb_streams && i < entryOf.size(); ++i) {
        AVCodecParameters* par = ctx->streams[i]->codecpar;
        if (par->codec_id == AV_CODEC_ID_NONE && entryOf[i].codecId == "S_TEXT/WEBVTT") {
            par->codec_type = AVMEDIA_TYPE_SUBTITLE;
            par->codec_id = AV_CODEC_ID_WEBVTT;
        }
    }
}

// A delay moves audio by whole samples, the nearest number to the milliseconds asked
// (half a sample away from zero): the edit list then cuts or pads whole samples, and
// the last frame keeps its length.
int64_t delayTicks(int64_t delayMs, const AVCodecParameters* par, AVRational timeBase) {
    const int rate = par->codec_type == AVMEDIA_TYPE_AUDIO ? par->sample_rate : 0;
    if (rate <= 0)
        return av_rescale_q(delayMs, AVRational{1, 1000}, timeBase);
    const int64_t samples = av_rescale_rnd(delayMs, rate, 1000, AV_ROUND_NEAR_INF);
    return av_rescale_q(samples, AVRational{1, rate}, timeBase);
}

// The samples an MP4/MOV track gives once its edit list is applied: the reader leaves
// out the samples no edit shows (those after a trimmed end, say), which the sample
// count of the track includes.
int64_t shownSamples(AVStream* st) {
    const int entries = avformat_index_get_entries_count(st);
    if (entries <= 0)
        return st->nb_frames;
    int64_t shown = 0;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(st, i);
        if (entry && !(entry->flags & AVINDEX_DISCARD_FRAME))
            ++shown;
    }
    return std::min<int64_t>(shown, st->nb_frames);
}

bool isTextSubtitle(AVCodecID id) {
    return id == AV_CODEC_ID_SUBRIP || id == AV_CODEC_ID_TEXT || id == AV_CODEC_ID_ASS ||
           id == AV_CODEC_ID_SSA || id == AV_CODEC_ID_WEBVTT;
}

// Subtitles stored as pictures, by the name people know them by.
const char* imageSubtitleName(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_HDMV_PGS_SUBTITLE:
        return "PGS subtitles";
    case AV_CODEC_ID_DVB_SUBTITLE:
        return "DVB subtitles";
    case AV_CODEC_ID_DVD_SUBTITLE:
        return "VobSub subtitles";
    case AV_CODEC_ID_XSUB:
        return "XSUB subtitles";
    default:
        return nullptr;
    }
}

bool isPcm(AVCodecID id) {
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

void setExtradata(AVCodecParameters* par, const std::vector<uint8_t>& data) {
    av_freep(&par->extradata);
    par->extradata_size = 0;
    par->extradata = static_cast<uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (par->extradata) {
        std::copy(data.begin(), data.end(), par->extradata);
        par->extradata_size = int(data.size());
    }
}

} // namespace

ContainerSource::ContainerSource(const AddArgument& argument, const TrackSettings& settings,
                                 std::string kindName, std::shared_ptr<const TextTrackConverter> text)
    : argument_(argument), settings_(settings), kindName_(std::move(kindName)), text_(std::move(text)) {}

ContainerSource::~ContainerSource() {
    avformat_close_input(&ctx_);
    av_packet_free(&held_);
    for (auto& state : state_)
        for (AVPacket* p : state.leading)
            av_packet_free(&p);
    for (auto& entry : ready_)
        av_packet_free(&entry.second);
}

std::string ContainerSource::refusal(int index) const {
    const AVStream* st = ctx_->streams[index];
    const AVCodecID id = st->codecpar->codec_id;
    const std::string track =
        "\"" + argument_.path + "\" track " +
        std::to_string(size_t(index) < trackIds_.size() ? trackIds_[size_t(index)] : index + 1);
    const bool mp4 = std::strstr(ctx_->iformat->name, "mov") || std::strstr(ctx_->iformat->name, "mp4");
    // An MP4 input's VobSub track is copied as it is; elsewhere only text subtitles,
    // which become MP4 timed text, are taken.
    if (const char* image = imageSubtitleName(id); image && !(mp4 && id == AV_CODEC_ID_DVD_SUBTITLE))
        return track + " (" + image + "): image subtitles cannot be stored in this MP4 as text";
    if (id == AV_CODEC_ID_MOV_TEXT || (isTextSubtitle(id) && text_))
        return {};
    const char* kind = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO   ? "video"
                       : st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "audio"
                                                                        : "subtitles";
    const std::string what = track + " (" + avcodec_get_name(id) + " " + kind + ")";
    if (isPcm(id))
        return what + ": PCM audio cannot be written to an MP4 file by this muxer; convert it to AAC, AC-3 "
                      "or FLAC first";
    // An MP4 FLAC sample entry holds samples of up to 24 bits; FFmpeg writes a 32-bit
    // stream's entry all the same, and no reader opens the track.
    if (id == AV_CODEC_ID_FLAC && st->codecpar->bits_per_raw_sample > 24)
        return what + ": " + std::to_string(st->codecpar->bits_per_raw_sample) +
               "-bit FLAC cannot be stored in an MP4 file (24 bits at most); convert it first";
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        (st->codecpar->width <= 0 || st->codecpar->height <= 0))
        return what + ": no picture size found (the stream holds no complete frame at its start)";
    if (size_t(index) < matroskaEntries_.size() && matroskaEntries_[size_t(index)].encrypted)
        return what + ": the track is encrypted; it cannot be remuxed without its key";
    const AVOutputFormat* mp4Writer = av_guess_format("mp4", nullptr, nullptr);
    if (mp4Writer && avformat_query_codec(mp4Writer, id, FF_COMPLIANCE_EXPERIMENTAL) != 1)
        return what + ": an MP4 file cannot hold " + avcodec_get_name(id) + "; convert it first";
    return {};
}

bool ContainerSource::selectStreams(const AddArgument& argument, const TrackSettings& settings, int selection,
                                    std::string& error) {
    if (laneOfStream_.size() != ctx_->nb_streams)
        laneOfStream_.assign(ctx_->nb_streams, -1);
    std::vector<int> chosen;
    if (!argument.trackId && !argument.trackKind) {
        for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
            if (usable(ctx_->streams[i]))
                chosen.push_back(int(i));
        }
        if (chosen.empty()) {
            error = "no video, audio or subtitle track in \"" + argument.path + "\"";
            return false;
        }
    } else if (argument.trackKind) {
        const AVMediaType type =
            *argument.trackKind == TrackKind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        for (unsigned i = 0; i < ctx_->nb_streams && chosen.empty(); ++i) {
            if (usable(ctx_->streams[i]) && ctx_->streams[i]->codecpar->codec_type == type)
                chosen.push_back(int(i));
        }
        if (chosen.empty()) {
            error = std::string("no ") + (type == AVMEDIA_TYPE_VIDEO ? "video" : "audio") + " track in \"" +
                    argument.path + "\"";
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
        if (const std::string why = refusal(index); !why.empty()) {
            error = why;
            return false;
        }
    }
    for (int index : chosen) {
        AVStream* in = ctx_->streams[index];
        Lane lane;
        lane.selection = selection;
        lane.codecpar = avcodec_parameters_alloc();
        avcodec_parameters_copy(lane.codecpar, in->codecpar);
        lane.sourceTag = lane.codecpar->codec_tag;
        lane.sourceTrackId = size_t(index) < trackIds_.size() ? trackIds_[size_t(index)] : index + 1;
        lane.codecpar->codec_tag = 0;
        lane.timeBase = in->time_base;
        lane.frameRate = in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate;
        LaneState state;
        state.streamTimeBase = in->time_base;
        // Audio whose container clock is not its sample rate is timed by its frames
        // (see audio_frames.h), in samples.
        const int rate = in->codecpar->sample_rate;
        if (in->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && rate > 0 &&
            hasKnownFrameLength(in->codecpar->codec_id) &&
            av_cmp_q(in->time_base, AVRational{1, rate}) != 0) {
            state.countsFrames = true;
            lane.timeBase = AVRational{1, rate};
            // What the decoder drops at the start: an Opus stream's pre-skip, which
            // Matroska gives in nanoseconds and FFmpeg's times only to the millisecond.
            const uint64_t delayNs =
                size_t(index) < matroskaEntries_.size() ? matroskaEntries_[size_t(index)].codecDelayNs : 0;
            state.codecDelay = delayNs > 0 ? av_rescale(int64_t(delayNs), rate, 1000000000)
                                           : int64_t(std::max(in->codecpar->initial_padding, 0));
        }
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
            lane.sampleCount = shownSamples(in);
        const bool text = isTextSubtitle(in->codecpar->codec_id);
        state.textStream = text ? index : -1;
        if (text) {
            // Becomes MP4 timed text; the track's own codec data stays with the stream.
            avcodec_parameters_free(&lane.codecpar);
            lane.codecpar = avcodec_parameters_alloc();
            lane.codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
            lane.codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
            setExtradata(lane.codecpar, text_->sampleDescription());
            lane.timeBase = AVRational{1, 1000};
            lane.frameRate = AVRational{0, 1};
            lane.sideData.clear();
        }
        const bool ts = std::strcmp(ctx_->iformat->name, "mpegts") == 0;
        state.startTicks = ts && ctx_->start_time != AV_NOPTS_VALUE
                               ? av_rescale_q(ctx_->start_time, AV_TIME_BASE_Q, lane.timeBase)
                               : 0;
        state.delayTicks = delayTicks(settings.delayMs, lane.codecpar, lane.timeBase);
        state.preSkipUnstated =
            in->codecpar->codec_id == AV_CODEC_ID_OPUS && std::strstr(ctx_->iformat->name, "matroska") &&
            size_t(index) < matroskaEntries_.size() && matroskaEntries_[size_t(index)].codecDelayNs == 0;
        state.copyable = !text && !DecodeOrderVideo::needed(ctx_, in) && copyable(in, state.countsFrames);
        laneOfStream_[index] = int(lanes_.size());
        lanes_.push_back(lane);
        state_.push_back(std::move(state));
        if (DecodeOrderVideo::needed(ctx_, in)) {
            state_.back().reorder = std::make_unique<DecodeOrderVideo>();
            if (!state_.back().reorder->init(in->codecpar, error))
                return false;
        }
    }
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        const int lane = laneOfStream_[i];
        const bool demuxed = lane >= 0 && state_[size_t(lane)].textStream < 0;
        ctx_->streams[i]->discard = demuxed ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return true;
}

int ContainerSource::attach(const AddArgument& argument, const TrackSettings& settings, ProgressMeter& meter,
                            std::string& error) {
    error.clear();
    const size_t before = lanes_.size();
    if (!selectStreams(argument, settings, selections_, error))
        return error.empty() ? 0 : -1;
    if (!probeLeadingPackets(before, error))
        return -1;
    meter.begin(importTitle(lanes_[before].codecpar->codec_id));
    if (!scanDecodeOrder(before, meter, error) || !readTextLanes(before, meter, error))
        return -1;
    meter.end();
    if (text_)
        text_->reportIgnoredTags(argument.path, pendingIgnoredTags_);
    pendingIgnoredTags_ = 0;
    return selections_++;
}

bool ContainerSource::open(ProgressMeter& meter, std::string& error) {
    // FFmpeg's bare codes for a header it cannot read ("Input/output error" for a
    // block length past the end of the file) say nothing a user can act on.
    auto headerError = [this](int ret) {
        const std::string text = avErrorText(ret);
        const bool bare = text.find('(') == std::string::npos;
        const std::string why =
            bare && (ret == AVERROR(EIO) || ret == AVERROR_INVALIDDATA || ret == AVERROR_EOF)
                ? "its header cannot be read: the file is damaged or cut short (" + text + ")"
                : text;
        return "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + why;
    };
    int ret = openLocalInput(&ctx_, argument_.path, nullptr);
    if (ret < 0) {
        error = headerError(ret);
        return false;
    }
    ret = avformat_find_stream_info(ctx_, nullptr);
    if (ret < 0) {
        error = headerError(ret);
        return false;
    }
    trackIds_ = trackIdsOf(ctx_, argument_.path, matroskaEntries_);
    nameUnknownCodecs(ctx_, matroskaEntries_);
    if (!selectStreams(argument_, settings_, 0, error)) {
        if (error.empty())
            error = "cannot select the tracks of \"" + argument_.path + "\"";
        return false;
    }
    if (!probeLeadingPackets(0, error))
        return false;
    meter.begin(importTitle(lanes_.front().codecpar->codec_id));
    if (!scanDecodeOrder(0, meter, error) || !readTextLanes(0, meter, error))
        return false;
    meter.end();
    if (text_)
        text_->reportIgnoredTags(argument_.path, pendingIgnoredTags_);
    pendingIgnoredTags_ = 0;
    return true;
}

// The writer copies only samples it stores byte for byte: H.264 and HEVC whose codec
// data is a configuration record (length-prefixed NAL units, not Annex B, which the
// writer rewrites), and AAC. The demuxer must not look into the bytes either (no parser
// on the stream), and the reader must know every sample from the index it read at the
// start; the bytes of anything else are read.
bool ContainerSource::copyable(const AVStream* st, bool countsFrames) const {
    const AVCodecParameters* par = st->codecpar;
    const bool record = par->extradata_size > 0 && par->extradata[0] == 1;
    const bool stored = par->codec_id == AV_CODEC_ID_AAC ||
                        ((par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) && record);
    return stored && !countsFrames && st->nb_frames > 0 &&
           avformat_index_get_entries_count(st) >= st->nb_frames;
}

// When every track read from the file is one to copy, the write stage reads through a
// demuxer of its own over a CopiedSampleReader, without parsers: a parser would read
// the bytes the reader leaves out. The import stage's demuxer stays as it is, so the
// tracks are described as ever; a file with any other track read is written the usual
// way throughout.
void ContainerSource::beginWriting() {
#ifdef MP4MUX_TEST_HOOKS
    // Tests set MP4MUX_TEST_NO_SAMPLE_COPY to write every sample through the writer, the
    // output the copied one must equal.
    if (std::getenv("MP4MUX_TEST_NO_SAMPLE_COPY"))
        return;
#endif
    bool any = false;
    for (size_t lane = 0; lane < lanes_.size(); ++lane) {
        if (state_[lane].textStream >= 0)
            continue;
        if (!state_[lane].copyable)
            return;
        any = true;
    }
    if (!any || !(std::strstr(ctx_->iformat->name, "mov") || std::strstr(ctx_->iformat->name, "mp4")))
        return;
    auto reader = std::make_unique<CopiedSampleReader>();
    if (!reader->open(argument_.path))
        return;
    AVFormatContext* copyCtx = avformat_alloc_context();
    if (!copyCtx)
        return;
    copyCtx->pb = reader->io();
    copyCtx->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_NOPARSE;
    // Never follow references inside the file to other files or addresses.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + argument_.path;
    int ret = avformat_open_input(&copyCtx, url.c_str(), ctx_->iformat, &options);
    av_dict_free(&options);
    if (ret >= 0)
        ret = avformat_find_stream_info(copyCtx, nullptr);
    if (ret < 0 || copyCtx->nb_streams != ctx_->nb_streams) {
        avformat_close_input(&copyCtx);
        return;
    }
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (unsigned i = 0; i < copyCtx->nb_streams; ++i) {
        AVStream* st = copyCtx->streams[i];
        st->discard = ctx_->streams[i]->discard;
        const int lane = laneOfStream_[i];
        if (lane < 0 || !state_[size_t(lane)].copyable)
            continue;
        const int entries = avformat_index_get_entries_count(st);
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry* entry = avformat_index_get_entry(st, e);
            if (!entry || entry->pos < 0 || entry->size <= 0)
                continue;
            // Adjoining samples of a track (a chunk) make one range.
            if (!ranges.empty() && ranges.back().second == entry->pos)
                ranges.back().second = entry->pos + entry->size;
            else
                ranges.emplace_back(entry->pos, entry->pos + entry->size);
        }
    }
    reader->skipRanges(std::move(ranges));
    for (size_t lane = 0; lane < lanes_.size(); ++lane)
        if (state_[lane].copyable)
            lanes_[lane].copyFd = reader->fd();
    // The import stage's demuxer has done its part; its index would only double the
    // memory a long input takes.
    avformat_close_input(&ctx_);
    ctx_ = copyCtx;
    reader_ = std::move(reader);
}

bool ContainerSource::readTextLanes(size_t firstLane, ProgressMeter& meter, std::string& error) {
    std::vector<int> laneOfStream(ctx_->nb_streams, -1);
    bool any = false;
    for (size_t lane = firstLane; lane < lanes_.size(); ++lane) {
        if (state_[lane].textStream >= 0) {
            laneOfStream[size_t(state_[lane].textStream)] = int(lane);
            any = true;
        }
    }
    if (!any)
        return true;
    AVFormatContext* textCtx = nullptr;
    int ret = openLocalInput(&textCtx, argument_.path, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(textCtx, nullptr);
    if (ret < 0 || textCtx->nb_streams != ctx_->nb_streams) {
        avformat_close_input(&textCtx);
        error = "cannot read \"" + argument_.path + "\" as " + kindName_ + ": " + avErrorText(ret);
        return false;
    }
    nameUnknownCodecs(textCtx, matroskaEntries_);
    for (unsigned i = 0; i < textCtx->nb_streams; ++i)
        textCtx->streams[i]->discard = laneOfStream[i] < 0 ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    std::vector<std::vector<TextEvent>> events(lanes_.size());
    std::vector<std::string> headers(lanes_.size());
    for (unsigned i = 0; i < textCtx->nb_streams; ++i) {
        const AVCodecParameters* par = textCtx->streams[i]->codecpar;
        if (laneOfStream[i] >= 0 && par->extradata && par->extradata_size > 0)
            headers[size_t(laneOfStream[i])] =
                std::string(reinterpret_cast<const char*>(par->extradata), size_t(par->extradata_size));
    }
    const int64_t total = avio_size(textCtx->pb);
    int count = 0;
    AVPacket* pkt = av_packet_alloc();
    while ((ret = av_read_frame(textCtx, pkt)) >= 0) {
        const int lane =
            pkt->stream_index < int(laneOfStream.size()) ? laneOfStream[size_t(pkt->stream_index)] : -1;
        const int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (lane >= 0 && pts != AV_NOPTS_VALUE) {
            const AVRational tb = textCtx->streams[pkt->stream_index]->time_base;
            TextEvent event;
            event.startMs = std::max<int64_t>(
                av_rescale_q(pts, tb, AVRational{1, 1000}) - state_[size_t(lane)].startTicks, 0);
            if (pkt->duration > 0)
                event.endMs = event.startMs + av_rescale_q(pkt->duration, tb, AVRational{1, 1000});
            event.payload.assign(reinterpret_cast<const char*>(pkt->data), size_t(pkt->size));
            events[size_t(lane)].push_back(std::move(event));
        }
        av_packet_unref(pkt);
        if (++count % 256 == 0 && total > 0)
            meter.update(double(avio_tell(textCtx->pb)), double(total));
    }
    std::vector<AVCodecID> codecs;
    for (unsigned i = 0; i < textCtx->nb_streams; ++i)
        codecs.push_back(textCtx->streams[i]->codecpar->codec_id);
    av_packet_free(&pkt);
    avformat_close_input(&textCtx);
    if (ret != AVERROR_EOF) {
        error = "cannot read \"" + argument_.path + "\": " + avErrorText(ret);
        return false;
    }
    int ignoredTags = 0;
    for (size_t lane = firstLane; lane < lanes_.size(); ++lane) {
        const int stream = state_[lane].textStream;
        if (stream < 0)
            continue;
        state_[lane].textSamples =
            text_->convert(codecs[size_t(stream)], headers[lane], std::move(events[lane]), ignoredTags);
        for (const TextSample& sample : state_[lane].textSamples)
            lanes_[lane].estimatedBytes += int64_t(sample.body.size());
        if (!state_[lane].textSamples.empty())
            lanes_[lane].durationMs = state_[lane].textSamples.back().startMs +
                                      state_[lane].textSamples.back().durationMs + state_[lane].delayTicks;
    }
    pendingIgnoredTags_ += ignoredTags;
    return true;
}

// The first packets of each lane from firstLane on, read with a demuxer of its own so
// the write stage starts from the top of the file. Encrypted samples copied as they are
// make a file no player can show, reported as complete: they are refused. Frames shown
// before they are decoded give the lane's decode time shift.
bool ContainerSource::probeLeadingPackets(size_t firstLane, std::string& error) {
    AVFormatContext* probe = nullptr;
    if (openLocalInput(&probe, argument_.path, nullptr) < 0)
        return true;                               // the write stage reports what is wrong with the file
    std::vector<int> probed(probe->nb_streams, 0); // packets seen per stream, -1: not looked at
    for (unsigned i = 0; i < probe->nb_streams; ++i) {
        const bool look = i < laneOfStream_.size() && laneOfStream_[i] >= int(firstLane);
        probe->streams[i]->discard = look ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        probed[i] = look ? 0 : -1;
    }
    // Enough packets for any reordering a codec allows; a stream whose first packets
    // are clear is taken as clear.
    constexpr int kPerStream = 48;
    constexpr int kTotal = 1024;
    AVPacket* pkt = av_packet_alloc();
    bool refused = false;
    for (int n = 0; n < kTotal && !refused && av_read_frame(probe, pkt) >= 0; ++n) {
        const size_t index = size_t(pkt->stream_index);
        if (index >= probed.size() || probed[index] < 0) {
            av_packet_unref(pkt);
            continue;
        }
        ++probed[index];
        LaneState& state = state_[size_t(laneOfStream_[index])];
        if (!state.reorder && pkt->pts != AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE)
            state.ctsShift = std::max(state.ctsShift, pkt->dts - pkt->pts);
        size_t size = 0;
        const uint8_t* data = av_packet_get_side_data(pkt, AV_PKT_DATA_ENCRYPTION_INFO, &size);
        if (data) {
            std::string scheme = "cenc";
            if (AVEncryptionInfo* info = av_encryption_info_get_side_data(data, size)) {
                const uint32_t s = info->scheme;
                if (s != 0)
                    scheme = {char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
                av_encryption_info_free(info);
            }
            error = laneName(argument_.path, lanes_[size_t(laneOfStream_[index])]) + " is encrypted (" +
                    scheme + "); it cannot be remuxed without its key";
            refused = true;
        }
        av_packet_unref(pkt);
        bool enough = true;
        for (int count : probed)
            enough = enough && (count < 0 || count >= kPerStream);
        if (enough)
            break;
    }
    av_packet_free(&pkt);
    avformat_close_input(&probe);
    return !refused;
}

bool ContainerSource::scanDecodeOrder(size_t firstLane, ProgressMeter& meter, std::string& error) {
    std::vector<int> streamLane; // lane to scan per stream, -1 for none
    bool any = false;
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        const int lane = laneOfStream_[i];
        const bool scan = lane >= int(firstLane) && state_[size_t(lane)].reorder;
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
        if (state_[lane].reorder) {
            scanners[lane] = std::make_unique<DecodeOrderVideo>();
            scanners[lane]->init(lanes_[lane].codecpar, error);
        }
    }
    auto drain = [&](size_t lane) {
        while (scanners[lane]->next(frame) == 0) {
            state_[lane].reorder->note(frame);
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
        state_[lane].reorder->finish(scanners[lane]->packed());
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
    // Matroska states an Opus stream's pre-skip as its CodecDelay, and FFmpeg moves the
    // times back by it, so the first packet starts before 0. A file without that element
    // starts it at 0 or later: the samples the decoder drops would be played. They are
    // moved back by the pre-skip of the stream's own header instead, as for any other.
    if (state_[lane].preSkipUnstated && pkt->pts >= 0) {
        const AVCodecParameters* opus = lanes_[lane].codecpar;
        const int64_t preSkip = opus->extradata_size >= 12 && std::memcmp(opus->extradata, "OpusHead", 8) == 0
                                    ? int64_t(AV_RL16(opus->extradata + 10))
                                    : 0;
        state_[lane].encoderDelayTicks = av_rescale_q(preSkip, AVRational{1, 48000}, lanes_[lane].timeBase);
        return;
    }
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
    state_[lane].encoderDelayTicks =
        av_rescale_q(samples, AVRational{1, par->sample_rate}, lanes_[lane].timeBase);
}

int ContainerSource::nextPacket(AVPacket* pkt, size_t& lane) {
    for (;;) {
        const int ret = av_read_frame(ctx_, pkt);
        if (ret == AVERROR_EOF) {
            // What the B-frame unpackers still hold comes last.
            if (!flushed_) {
                flushed_ = true;
                for (auto& state : state_)
                    if (state.reorder)
                        state.reorder->send(nullptr);
            }
            for (size_t i = 0; i < state_.size(); ++i) {
                if (state_[i].reorder && state_[i].reorder->next(pkt) == 0) {
                    lane = i;
                    state_[i].reorder->stamp(pkt);
                    return 0;
                }
            }
            return ret;
        }
        if (ret < 0)
            return ret;
        const int index =
            pkt->stream_index < int(laneOfStream_.size()) ? laneOfStream_[pkt->stream_index] : -1;
        // Text lanes were read at import. Their packets still come here when the probe
        // read them before the stream was discarded; written as well, each cue would
        // stand twice in the track, once as raw bytes a player misreads.
        if (index < 0 || state_[size_t(index)].textStream >= 0) {
            av_packet_unref(pkt);
            continue;
        }
        lane = size_t(index);
        if (DecodeOrderVideo* video = state_[lane].reorder.get()) {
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

int ContainerSource::nextWithDecodeTime(AVPacket* pkt, size_t& lane) {
    for (;;) {
        if (!ready_.empty()) {
            auto [readyLane, packet] = ready_.front();
            ready_.pop_front();
            av_packet_move_ref(pkt, packet);
            av_packet_free(&packet);
            lane = readyLane;
            return 0;
        }
        const int ret = nextPacket(pkt, lane);
        if (ret == AVERROR_EOF) {
            // Streams that ended before any frame had a decode time: decode times are
            // the presentation times in rising order, moved back so none comes late.
            bool any = false;
            for (size_t l = 0; l < state_.size(); ++l) {
                std::deque<AVPacket*>& wait = state_[l].leading;
                if (wait.empty())
                    continue;
                std::vector<int64_t> sorted;
                for (const AVPacket* p : wait)
                    sorted.push_back(p->pts != AV_NOPTS_VALUE ? p->pts : 0);
                std::sort(sorted.begin(), sorted.end());
                int64_t shift = 0;
                for (size_t i = 0; i < wait.size(); ++i)
                    shift = std::max(shift, sorted[i] - (wait[i]->pts != AV_NOPTS_VALUE ? wait[i]->pts : 0));
                for (size_t i = 0; i < wait.size(); ++i) {
                    wait[i]->dts = sorted[i] - shift;
                    ready_.emplace_back(l, wait[i]);
                }
                wait.clear();
                state_[l].leadingDone = true;
                any = true;
            }
            if (any)
                continue;
            return ret;
        }
        if (ret < 0)
            return ret;
        if (state_[lane].leadingDone || lanes_[lane].codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            return 0;
        std::deque<AVPacket*>& wait = state_[lane].leading;
        constexpr size_t kMaxLeading = 64; // far more than any reorder depth
        if (pkt->dts == AV_NOPTS_VALUE && pkt->pts != AV_NOPTS_VALUE && wait.size() < kMaxLeading) {
            wait.push_back(av_packet_clone(pkt));
            av_packet_unref(pkt);
            continue;
        }
        state_[lane].leadingDone = true;
        if (wait.empty())
            return 0;
        // Count back from the first decode time, a frame apart, and never after the
        // frame's own presentation time.
        int64_t step = pkt->duration;
        if (step <= 0 && lanes_[lane].frameRate.num > 0)
            step = av_rescale_q(1, av_inv_q(lanes_[lane].frameRate), lanes_[lane].timeBase);
        step = std::max<int64_t>(step, 1);
        int64_t next = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        for (size_t i = wait.size(); i-- > 0;) {
            int64_t dts = next - step;
            if (wait[i]->pts != AV_NOPTS_VALUE)
                dts = std::min(dts, wait[i]->pts);
            wait[i]->dts = dts;
            next = dts;
        }
        for (AVPacket* p : wait)
            ready_.emplace_back(lane, p);
        wait.clear();
        ready_.emplace_back(lane, av_packet_clone(pkt));
        av_packet_unref(pkt);
    }
}

void ContainerSource::countFrames(AVPacket* pkt, size_t lane) {
    LaneState& state = state_[lane];
    const AVRational laneBase = lanes_[lane].timeBase;
    const int64_t stated = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    const int64_t container =
        stated == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(stated, state.streamTimeBase, laneBase);
    const int frame = frameSamples(lanes_[lane].codecpar, pkt->data, pkt->size);
    if (frame <= 0) {
        // A packet that does not say its length keeps the container's times.
        av_packet_rescale_ts(pkt, state.streamTimeBase, laneBase);
        if (container != AV_NOPTS_VALUE)
            state.frameClock = container + int64_t(std::max<int64_t>(pkt->duration, 0));
        return;
    }
    // Within a frame of the container's time the count goes on; further off, the
    // stream has a gap (a cut, a lost packet) and the count starts again there.
    const int64_t slack = std::max<int64_t>(frame, laneBase.den / 100);
    if (state.frameClock == AV_NOPTS_VALUE) {
        state.frameClock = container == AV_NOPTS_VALUE ? 0 : container;
        // The first frame starts the decoder's delay before 0, the sample exactly
        // (the container rounds it).
        if (state.codecDelay > 0 && container != AV_NOPTS_VALUE &&
            std::llabs(container + state.codecDelay) <= slack)
            state.frameClock = -state.codecDelay;
    } else if (container != AV_NOPTS_VALUE && std::llabs(container - state.frameClock) > slack) {
        state.frameClock = container;
    }
    pkt->pts = pkt->dts = state.frameClock;
    pkt->duration = frame;
    state.frameClock += frame;
}

int ContainerSource::readTimedPacket(AVPacket* pkt, size_t& lane) {
    const int ret = nextWithDecodeTime(pkt, lane);
    if (ret < 0)
        return ret;
    LaneState& state = state_[lane];
    // MP4/MOV can show a frame before it is decoded (negative composition offsets, as
    // an iPhone writes HEVC); the writer takes no such packet, so decode times move
    // back by the largest offset and every frame keeps its presentation time.
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts -= state.ctsShift;
    if (state.countsFrames)
        countFrames(pkt, lane);
    // Packets without a decode time take the presentation time or follow the
    // previous one; decode times must rise strictly within a track.
    int64_t& last = state.lastDts;
    if (pkt->dts == AV_NOPTS_VALUE)
        pkt->dts = pkt->pts != AV_NOPTS_VALUE && last == AV_NOPTS_VALUE ? pkt->pts
                   : last == AV_NOPTS_VALUE                             ? 0
                                                                        : last + 1;
    if (last != AV_NOPTS_VALUE && pkt->dts <= last)
        pkt->dts = last + 1;
    if (pkt->pts == AV_NOPTS_VALUE || pkt->pts < pkt->dts)
        pkt->pts = pkt->dts;
    last = pkt->dts;
    if (!state_[lane].started) {
        state_[lane].started = true;
        takeEncoderDelay(pkt, lane);
    }
    const int64_t shift = state_[lane].delayTicks - state_[lane].encoderDelayTicks - state_[lane].startTicks;
    pkt->dts += shift;
    pkt->pts += shift;
    if (lanes_[lane].copyFd < 0) {
        pkt->pos = -1;
    } else if (pkt->size > 0 && av_packet_make_writable(pkt) >= 0) {
        // The bytes were not read. The writer takes the sample without looking into it,
        // but for its first bytes (an AAC sample starting like an ADTS header is
        // refused): those say nothing.
        std::memset(pkt->data, 0, size_t(std::min(pkt->size, 16)));
    }
    return 0;
}

int ContainerSource::readPacket(AVPacket* pkt, size_t& lane) {
    if (!held_)
        held_ = av_packet_alloc();
    if (!held_)
        return AVERROR(ENOMEM);
    if (!heldValid_ && !demuxEnded_) {
        const int ret = readTimedPacket(held_, heldLane_);
        if (ret == AVERROR_EOF)
            demuxEnded_ = true;
        else if (ret < 0)
            return ret;
        else
            heldValid_ = true;
    }
    // The earliest text sample goes first when it starts no later than the packet held.
    size_t text = lanes_.size();
    for (size_t l = 0; l < lanes_.size(); ++l) {
        if (state_[l].textNext >= state_[l].textSamples.size())
            continue;
        if (text == lanes_.size() || state_[l].textSamples[state_[l].textNext].startMs <
                                         state_[text].textSamples[state_[text].textNext].startMs)
            text = l;
    }
    if (text < lanes_.size()) {
        const int64_t start =
            state_[text].textSamples[state_[text].textNext].startMs + state_[text].delayTicks;
        if (!heldValid_ ||
            av_compare_ts(start, AVRational{1, 1000}, held_->dts, lanes_[heldLane_].timeBase) <= 0) {
            const size_t index = state_[text].textNext++;
            std::vector<uint8_t>& body = state_[text].textSamples[index].body;
            const int ret = av_new_packet(pkt, int(body.size()));
            if (ret < 0)
                return ret;
            std::copy(body.begin(), body.end(), pkt->data);
            std::vector<uint8_t>().swap(body);
            pkt->pts = pkt->dts = start;
            pkt->duration = state_[text].textSamples[index].durationMs;
            pkt->flags |= AV_PKT_FLAG_KEY;
            lane = text;
            return 0;
        }
    }
    if (heldValid_) {
        av_packet_move_ref(pkt, held_);
        heldValid_ = false;
        lane = heldLane_;
        return 0;
    }
    return AVERROR_EOF;
}

} // namespace mp4mux

#include "mux/mux_job.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dovi_meta.h>
#include <libavutil/mathematics.h>
}

#include "cli/add_argument_parser.h"
#include "cli/track_settings.h"
#include "output/output_file.h"
#include "output/progress_meter.h"
#include "sources/track_source.h"
#include "text/chapter_layout.h"
#include "text/text_file.h"
#include "text/text_tracks.h"

namespace mp4mux {

namespace {

// Packets read ahead to interleave by decode time. Past this the writer takes the
// earliest packet it has, so memory never grows with the input.
constexpr int64_t kMaxBufferedBytes = 24 << 20;

bool existingFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

struct Input {
    AddArgument argument;
    TrackSettings settings;
    std::unique_ptr<TrackSource> source; // absent for chapters and for an attached add
    bool done = false;
};

struct OutLane {
    Input* input = nullptr; // the "-add" whose options the track takes
    TrackSource* source = nullptr;
    Input* reader = nullptr; // the input that owns the source
    size_t lane = 0;
    bool firstOfInput = false;
    AVStream* stream = nullptr;
    AVRational timeBase{1, 1000};
    std::deque<AVPacket*> queue;
};

bool readChapterFile(const std::string& path, std::vector<ChapterEntry>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    if (!parseOggChapters(text.str(), out, reason)) {
        error = "bad chapter file \"" + path + "\": " + reason;
        return false;
    }
    return true;
}

bool addDolbyVision(AVStream* st, const Lane& lane, DolbyVisionProfile profile, std::string& error) {
    if (st->codecpar->codec_id != AV_CODEC_ID_HEVC) {
        error = "a Dolby Vision profile needs HEVC video";
        return false;
    }
    size_t size = 0;
    AVDOVIDecoderConfigurationRecord* dovi = av_dovi_alloc(&size);
    if (!dovi) {
        error = "out of memory";
        return false;
    }
    dovi->dv_version_major = 1;
    dovi->dv_version_minor = 0;
    dovi->dv_profile = profile == DolbyVisionProfile::Profile5 ? 5 : 8;
    dovi->dv_level = uint8_t(dolbyVisionLevel(st->codecpar->width, st->codecpar->height, lane.frameRate));
    dovi->rpu_present_flag = 1;
    dovi->el_present_flag = 0;
    dovi->bl_present_flag = 1;
    dovi->dv_bl_signal_compatibility_id = profile == DolbyVisionProfile::Profile5        ? 0
                                          : profile == DolbyVisionProfile::Profile8Hdr10 ? 1
                                                                                         : 2;
    uint8_t* data = av_stream_new_side_data(st, AV_PKT_DATA_DOVI_CONF, size);
    if (!data) {
        av_free(dovi);
        error = "out of memory";
        return false;
    }
    std::memcpy(data, dovi, size);
    av_free(dovi);
    return true;
}

bool setUpStream(AVFormatContext* oc, OutLane& out, std::string& error) {
    const Lane& lane = out.source->lanes()[out.lane];
    const TrackSettings& settings = out.input->settings;
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, lane.codecpar) < 0) {
        error = "out of memory";
        return false;
    }
    st->time_base = lane.timeBase;
    if (lane.frameRate.num > 0)
        st->avg_frame_rate = lane.frameRate;
    const std::string language = settings.language.value_or(lane.language);
    if (!language.empty())
        av_dict_set(&st->metadata, "language", language.c_str(), 0);
    // The title lives in the handler name only, so the file holds one title per track.
    if (settings.title)
        av_dict_set(&st->metadata, "handler_name", settings.title->c_str(), 0);
    else if (lane.hasHandlerName)
        av_dict_set(&st->metadata, "handler_name", lane.handlerName.c_str(), 0);
    for (const auto& [type, bytes] : lane.sideData) {
        if (settings.dropHdrMetadata &&
            (type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA || type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL))
            continue;
        if (settings.dolbyVision && type == AV_PKT_DATA_DOVI_CONF)
            continue;
        if (uint8_t* data = av_stream_new_side_data(st, type, bytes.size()))
            std::copy(bytes.begin(), bytes.end(), data);
    }
    if (settings.dolbyVision && out.firstOfInput && !addDolbyVision(st, lane, *settings.dolbyVision, error))
        return false;
    out.stream = st;
    out.timeBase = lane.timeBase;
    return true;
}

// Track IDs: the ones asked for, then the lowest free numbers for the rest.
bool assignTrackIds(std::vector<OutLane>& lanes, std::string& error) {
    std::set<int> used;
    for (OutLane& l : lanes) {
        if (l.firstOfInput && l.input->settings.trackId) {
            const int id = *l.input->settings.trackId;
            if (!used.insert(id).second) {
                error = "two tracks with ID " + std::to_string(id);
                return false;
            }
            l.stream->id = id;
        } else {
            l.stream->id = 0;
        }
    }
    int next = 1;
    for (OutLane& l : lanes) {
        if (l.stream->id != 0)
            continue;
        while (used.count(next))
            ++next;
        l.stream->id = next;
        used.insert(next);
    }
    return true;
}

void freePackets(std::vector<OutLane>& lanes) {
    for (OutLane& l : lanes) {
        for (AVPacket* p : l.queue)
            av_packet_free(&p);
        l.queue.clear();
    }
}

struct OutputContext {
    AVFormatContext* oc = nullptr;
    ~OutputContext() {
        if (oc) {
            oc->pb = nullptr; // owned by OutputFile
            avformat_free_context(oc);
        }
    }
};

} // namespace

bool runMux(const MuxRequest& request, std::string& error) {
    if (request.adds.empty()) {
        error = "nothing to mux: no -add";
        return false;
    }
    if (request.output.empty()) {
        error = "no output: -new is missing";
        return false;
    }
    // Every argument is checked before anything is read or written.
    std::vector<std::unique_ptr<Input>> inputs;
    for (const std::string& text : request.adds) {
        auto input = std::make_unique<Input>();
        if (!parseAddArgument(text, existingFile, input->argument, error))
            return false;
        if (!resolveTrackSettings(input->argument, input->settings, error))
            return false;
        if (sameExistingFile(input->argument.path, request.output)) {
            error = "the output \"" + request.output + "\" is the input \"" + input->argument.path +
                    "\"; choose another output";
            return false;
        }
        inputs.push_back(std::move(input));
    }
    std::set<int> askedIds;
    for (const auto& input : inputs) {
        if (input->settings.trackId && !askedIds.insert(*input->settings.trackId).second) {
            error = "two tracks with ID " + std::to_string(*input->settings.trackId);
            return false;
        }
    }
    struct stat outStat;
    if (::stat(request.output.c_str(), &outStat) == 0 && S_ISDIR(outStat.st_mode)) {
        error = "the output \"" + request.output + "\" is a folder";
        return false;
    }

    ProgressMeter meter;
    std::vector<ChapterEntry> chapters;
    std::map<Input*, std::pair<Input*, int>> attachedTo; // add -> (input with the source, selection)
    for (auto& input : inputs) {
        if (isChapterFile(input->argument.path)) {
            std::vector<ChapterEntry> entries;
            if (!readChapterFile(input->argument.path, entries, error))
                return false;
            chapters.insert(chapters.end(), entries.begin(), entries.end());
            continue;
        }
        // A second add of a file already open shares its demuxer.
        bool attached = false;
        for (auto& earlier : inputs) {
            if (earlier.get() == input.get())
                break;
            if (!earlier->source || !sameExistingFile(earlier->argument.path, input->argument.path))
                continue;
            const int selection = earlier->source->attach(input->argument, input->settings, meter, error);
            if (selection < 0)
                return false;
            if (selection > 0) {
                attachedTo[input.get()] = {earlier.get(), selection};
                attached = true;
                break;
            }
        }
        if (attached)
            continue;
        input->source = makeTrackSource(input->argument, input->settings);
        if (!input->source->open(meter, error))
            return false;
    }
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const ChapterEntry& a, const ChapterEntry& b) { return a.startMs < b.startMs; });

    // Tracks in the order of the adds.
    std::vector<OutLane> lanes;
    for (auto& input : inputs) {
        Input* reader = input.get();
        int selection = 0;
        if (auto it = attachedTo.find(input.get()); it != attachedTo.end()) {
            reader = it->second.first;
            selection = it->second.second;
        }
        if (!reader->source)
            continue;
        bool first = true;
        for (size_t i = 0; i < reader->source->lanes().size(); ++i) {
            if (reader->source->lanes()[i].selection != selection)
                continue;
            OutLane l;
            l.input = input.get();
            l.source = reader->source.get();
            l.reader = reader;
            l.lane = i;
            l.firstOfInput = first;
            first = false;
            lanes.push_back(l);
        }
    }
    if (lanes.empty()) {
        error = "no track to write";
        return false;
    }

    OutputContext out;
    int ret =
        avformat_alloc_output_context2(&out.oc, av_guess_format("mp4", nullptr, nullptr), nullptr, nullptr);
    if (ret < 0 || !out.oc) {
        error = "cannot set up the MP4 writer";
        return false;
    }
    // Opus, Vorbis and FLAC in MP4 and Dolby Vision boxes are behind this switch.
    out.oc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    for (OutLane& l : lanes) {
        if (!setUpStream(out.oc, l, error))
            return false;
    }
    if (!assignTrackIds(lanes, error))
        return false;
    int64_t longestMs = 0;
    for (const OutLane& l : lanes)
        longestMs = std::max(longestMs, l.source->lanes()[l.lane].durationMs);
    addChapters(out.oc, chapters, longestMs);

    installCleanupSignalHandlers();
    OutputFile file;
    if (!file.create(request.output, error))
        return false;
    out.oc->pb = file.io();
    out.oc->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Left to itself the writer flushes after every packet: one system call per frame.
    out.oc->flush_packets = 0;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "use_stream_ids_as_track_ids", "1", 0);
    ret = avformat_write_header(out.oc, &options);
    av_dict_free(&options);
    if (ret < 0) {
        error = "cannot start the MP4 file: " + avErrorText(ret);
        return false;
    }
    removeChapterLeadIn(out.oc);

    int64_t estimate = 0;
    for (const OutLane& l : lanes)
        estimate += l.source->lanes()[l.lane].estimatedBytes;
    meter.begin("ISO File Writing");

    std::map<std::pair<TrackSource*, size_t>, size_t> laneIndex;
    for (size_t i = 0; i < lanes.size(); ++i)
        laneIndex[{lanes[i].source, lanes[i].lane}] = i;
    int64_t buffered = 0;
    AVPacket* pkt = av_packet_alloc();
    bool failed = false;
    while (!failed) {
        // Make sure every track that still has packets shows its next one.
        for (OutLane& l : lanes) {
            Input* in = l.reader;
            while (l.queue.empty() && !in->done && buffered < kMaxBufferedBytes) {
                size_t which = 0;
                ret = in->source->readPacket(pkt, which);
                if (ret == AVERROR_EOF) {
                    in->done = true;
                    break;
                }
                if (ret < 0) {
                    error = "cannot read \"" + in->argument.path + "\": " + avErrorText(ret);
                    failed = true;
                    break;
                }
                OutLane& target = lanes[laneIndex[{in->source.get(), which}]];
                buffered += pkt->size;
                target.queue.push_back(av_packet_clone(pkt));
                av_packet_unref(pkt);
            }
            if (failed)
                break;
        }
        if (failed)
            break;
        // Write the packet with the earliest decode time.
        OutLane* best = nullptr;
        for (OutLane& l : lanes) {
            if (l.queue.empty())
                continue;
            if (!best ||
                av_compare_ts(l.queue.front()->dts, l.timeBase, best->queue.front()->dts, best->timeBase) < 0)
                best = &l;
        }
        if (!best)
            break;
        AVPacket* next = best->queue.front();
        best->queue.pop_front();
        buffered -= next->size;
        next->stream_index = best->stream->index;
        av_packet_rescale_ts(next, best->timeBase, best->stream->time_base);
        ret = av_write_frame(out.oc, next);
        av_packet_free(&next);
        if (ret < 0 || file.writeError() || file.io()->error) {
            error = "cannot write the output: " + avErrorText(file.writeError() ? AVERROR(file.writeError())
                                                              : ret < 0         ? ret
                                                                                : file.io()->error);
            failed = true;
            break;
        }
        meter.update(double(file.bytesWritten()), double(estimate));
    }
    av_packet_free(&pkt);
    freePackets(lanes);
    if (failed)
        return false;

    ret = av_write_trailer(out.oc);
    if (ret < 0 || file.writeError() || file.io()->error) {
        error = "cannot finish the output: " + avErrorText(file.writeError() ? AVERROR(file.writeError())
                                                           : ret < 0         ? ret
                                                                             : file.io()->error);
        return false;
    }
    if (!file.commit(error))
        return false;
    meter.end();
    return true;
}

} // namespace mp4mux

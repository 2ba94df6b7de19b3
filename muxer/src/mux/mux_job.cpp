#include "mux/mux_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dovi_meta.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include "common/add_argument_parser.h"
#include "common/item_tags.h"
#include "common/text_file.h"
#include "common/track_settings.h"
#include "mux/damage_log.h"
#include "mux/packet_interleaver.h"
#include "mux/player_marks.h"
#include "mux/source_factory.h"
#include "output/moov_reserve.h"
#include "output/output_file.h"
#include "output/progress_meter.h"
#include "output/sample_entry_patch.h"
#include "sources/track_source.h"
#include "text/chapter_layout.h"
#include "text/matroska_chapters.h"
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

bool existingFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    int64_t written = 0;            // samples written so far
    int64_t endTs = AV_NOPTS_VALUE; // latest end of a sample read, in timeBase
};

// fps: the frame rate given with the chapter file, 0 when none; a time's frame field
// counts in it.
bool readChapterFile(const std::string& path, double fps, std::vector<ChapterEntry>& out,
                     std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    const bool xml = lowerExtension(path) == ".xml";
    if (!(xml ? parseMatroskaXmlChapters(text.str(), out, reason)
              : parseOggChapters(text.str(), out, reason, fps))) {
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
    const AVCodecID codec = lane.codecpar->codec_id;
    if (avformat_query_codec(oc->oformat, codec, FF_COMPLIANCE_EXPERIMENTAL) != 1) {
        error = "\"" + out.input->argument.path + "\" holds " + avcodec_get_name(codec) +
                ", which cannot be written to an MP4 file";
        return false;
    }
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
    applyTextFlags(st, settings);
    out.stream = st;
    out.timeBase = lane.timeBase;
    return true;
}

// Which tracks are enabled. The MP4 writer enables the tracks marked default and, of a
// kind with none marked, its first track; it writes one alternate group per kind while
// at most one track of that kind is enabled. A kind where some track says ":disable" or
// ":group=" is marked track by track: every track but the disabled ones. A kind where
// none does keeps the writer's own choice, its first track.
void markEnabledTracks(std::vector<OutLane>& lanes) {
    std::set<AVMediaType> marked;
    for (const OutLane& l : lanes)
        if (l.input->settings.disabled || l.input->settings.alternateGroup)
            marked.insert(l.stream->codecpar->codec_type);
    for (OutLane& l : lanes) {
        if (!marked.count(l.stream->codecpar->codec_type))
            continue;
        if (l.input->settings.disabled)
            l.stream->disposition &= ~AV_DISPOSITION_DEFAULT;
        else
            l.stream->disposition |= AV_DISPOSITION_DEFAULT;
    }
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

struct OutputContext {
    AVFormatContext* oc = nullptr;
    ~OutputContext() {
        if (oc) {
            oc->pb = nullptr; // owned by OutputFile
            avformat_free_context(oc);
        }
    }
};

using Inputs = std::vector<std::unique_ptr<Input>>;

// What the import stages give: the chapters of every chapter file, and for each add
// served by an earlier input's demuxer, that input and the add's selection number.
struct OpenedSources {
    std::vector<ChapterEntry> chapters;
    std::map<Input*, std::pair<Input*, int>> attachedTo;
};

// A read error that names the file and how far it got. A file that ends before the
// data its own index lists (a download or copy cut short) gives the system's
// "Input/output error", which would send the user looking at the disk instead.
std::string readErrorText(const std::string& path, int64_t offset, int ret) {
    std::string text = "cannot read \"" + path + "\"";
    struct stat st {};
    const bool sized = ::stat(path.c_str(), &st) == 0;
    if (offset >= 0)
        text += " at byte " + std::to_string(offset) +
                (sized ? " of " + std::to_string(static_cast<long long>(st.st_size)) : std::string());
    if (sized && offset >= 0 && (ret == AVERROR(EIO) || ret == AVERROR_INVALIDDATA) &&
        offset >= static_cast<int64_t>(st.st_size))
        return text + ": the file ends before the data its index lists; it may have been cut short";
    return text + ": " + avErrorText(ret);
}

std::string writeErrorText(const OutputFile& file, int ret) {
    return avErrorText(file.writeError() ? AVERROR(file.writeError()) : ret < 0 ? ret : file.io()->error);
}

bool writeFailed(const OutputFile& file, int ret) {
    return ret < 0 || file.writeError() || file.io()->error;
}

// Every argument is checked before anything is read or written.
bool checkRequest(const MuxRequest& request, Inputs& inputs, std::string& error) {
    if (request.adds.empty()) {
        error = "nothing to mux: no -add";
        return false;
    }
    if (request.output.empty()) {
        error = "no output: -new is missing";
        return false;
    }
    for (const std::string& text : request.adds) {
        auto input = std::make_unique<Input>();
        if (!parseAddArgument(text, existingFile, input->argument, error)) {
            // A folder is not "not found": say what it is.
            AddArgument asFolder;
            std::string ignored;
            if (parseAddArgument(text, existingFolder, asFolder, ignored))
                error = "the input \"" + asFolder.path + "\" is a folder, not a media file";
            return false;
        }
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
    if (existingFolder(request.output)) {
        error = "the output \"" + request.output + "\" is a folder";
        return false;
    }
    return true;
}

// The import stages, one per add, in order.
bool openSources(Inputs& inputs, ProgressMeter& meter, OpenedSources& opened, std::string& error) {
    for (auto& input : inputs) {
        if (isChapterFile(input->argument.path)) {
            std::vector<ChapterEntry> entries;
            const double fps = input->settings.fps ? av_q2d(*input->settings.fps) : 0.0;
            if (!readChapterFile(input->argument.path, fps, entries, error))
                return false;
            opened.chapters.insert(opened.chapters.end(), entries.begin(), entries.end());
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
                opened.attachedTo[input.get()] = {earlier.get(), selection};
                attached = true;
                break;
            }
        }
        if (attached)
            continue;
        AVRational videoRate{0, 1};
        for (auto& earlier : inputs) {
            if (earlier.get() == input.get() || videoRate.num > 0)
                break;
            if (!earlier->source)
                continue;
            for (const Lane& lane : earlier->source->lanes()) {
                if (lane.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && lane.frameRate.num > 0) {
                    videoRate = lane.frameRate;
                    break;
                }
            }
        }
        input->source = makeTrackSource(input->argument, input->settings, error, videoRate);
        if (!input->source || !input->source->open(meter, error))
            return false;
    }
    std::stable_sort(opened.chapters.begin(), opened.chapters.end(),
                     [](const ChapterEntry& a, const ChapterEntry& b) { return a.startMs < b.startMs; });
    return true;
}

// Output tracks in the order of the adds.
std::vector<OutLane> planLanes(Inputs& inputs, const OpenedSources& opened) {
    std::vector<OutLane> lanes;
    for (auto& input : inputs) {
        Input* reader = input.get();
        int selection = 0;
        if (auto it = opened.attachedTo.find(input.get()); it != opened.attachedTo.end()) {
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
    return lanes;
}

// Samples per track for the index estimate: the input's count where it gives one,
// otherwise one worked out from the duration and the usual frame length.
IndexedTrack indexedTrack(const OutLane& out, bool written) {
    const Lane& lane = out.source->lanes()[out.lane];
    const AVCodecParameters* par = lane.codecpar;
    IndexedTrack t;
    t.video = par->codec_type == AVMEDIA_TYPE_VIDEO;
    t.headerBytes = par->extradata_size;
    for (const auto& side : lane.sideData)
        t.headerBytes += int64_t(side.second.size());
    if (written) {
        t.samples = out.written;
        t.samplesKnown = true;
        return t;
    }
    if (lane.sampleCount > 0) {
        t.samples = lane.sampleCount;
        t.samplesKnown = true;
        return t;
    }
    const double seconds = double(std::max<int64_t>(lane.durationMs, 0)) / 1000.0;
    double perSecond = 4.0; // subtitles: a cue and a gap a second is already a lot
    if (t.video) {
        perSecond = lane.frameRate.num > 0 ? av_q2d(lane.frameRate) : 60.0;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        // Vorbis and Opus packets vary in length; take a short one.
        const int frame = par->frame_size > 0                 ? par->frame_size
                          : par->codec_id == AV_CODEC_ID_OPUS ? 480
                                                              : 512;
        perSecond = double(par->sample_rate > 0 ? par->sample_rate : 48000) / frame;
    }
    t.samples = int64_t(seconds * perSecond) + 1;
    return t;
}

int64_t moovBound(const std::vector<OutLane>& lanes, const std::vector<ChapterEntry>& chapters,
                  bool written) {
    std::vector<IndexedTrack> tracks;
    for (const OutLane& l : lanes)
        tracks.push_back(indexedTrack(l, written));
    int64_t textBytes = 0;
    for (const ChapterEntry& c : chapters)
        textBytes += int64_t(c.name.size());
    const int64_t count = int64_t(chapterTrackSamples(chapters));
    return written ? moovUpperBound(tracks, count, textBytes) : moovReserve(tracks, count, textBytes);
}

struct WriteState {
    OutputContext out;
    int64_t moovReserve = 0;
    ItemTags tags;
    CoverPicture cover;
    int64_t tagBytes = 0; // room the tags and the cover take in the index
};

// The MP4 writer, its tracks and chapters, and the header with room for the index.
bool setUpStreams(WriteState& state, std::vector<OutLane>& lanes, const std::vector<ChapterEntry>& chapters,
                  OutputFile& file, std::string& error) {
    AVFormatContext*& oc = state.out.oc;
    int ret = avformat_alloc_output_context2(&oc, av_guess_format("mp4", nullptr, nullptr), nullptr, nullptr);
    if (ret < 0 || !oc) {
        error = "cannot set up the MP4 writer";
        return false;
    }
    // Opus, Vorbis and FLAC in MP4 and Dolby Vision boxes are behind this switch.
    oc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    for (OutLane& l : lanes) {
        if (!setUpStream(oc, l, error))
            return false;
    }
    if (!assignTrackIds(lanes, error))
        return false;
    markEnabledTracks(lanes);
    int64_t longestMs = 0;
    for (const OutLane& l : lanes)
        longestMs = std::max(longestMs, l.source->lanes()[l.lane].durationMs);
    addChapters(oc, chapters, longestMs);
    if (!applyItemTags(oc, state.tags, state.cover, error))
        return false;

    oc->pb = file.io();
    oc->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Left to itself the writer flushes after every packet: one system call per frame.
    oc->flush_packets = 0;

    state.tagBytes = itemTagBytes(state.tags, state.cover);
    state.moovReserve = moovBound(lanes, chapters, false) + state.tagBytes;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "use_stream_ids_as_track_ids", "1", 0);
    av_dict_set_int(&options, "moov_size", state.moovReserve, 0);
    // Edit lists count in the movie's time scale: at the writer's 1000 a track that
    // starts after 0 (audio behind a leading empty edit) would move by up to half a
    // millisecond. The finest clock of the tracks keeps every start to its sample.
    int movieTimescale = 1000;
    for (const OutLane& l : lanes) {
        const AVRational tb = l.timeBase;
        if (tb.num == 1 && tb.den > movieTimescale && tb.den <= 192000)
            movieTimescale = tb.den;
    }
    av_dict_set_int(&options, "movie_timescale", movieTimescale, 0);
    ret = avformat_write_header(oc, &options);
    av_dict_free(&options);
    if (file.writeError() || file.io()->error) {
        error = "cannot write the output: " + writeErrorText(file, ret);
        return false;
    }
    if (ret < 0) {
        error = "cannot start the MP4 file: " + avErrorText(ret);
        return false;
    }
    removeChapterLeadIn(oc);
    return writeCover(oc, state.cover, error);
}

// The writer keeps the reserved room right after the file type box, whose size depends
// on the tracks and their side data (a Dolby Vision track adds a brand): read from the
// header as written.
int64_t fileTypeBoxSize(AVFormatContext* oc, const OutputFile& file) {
    avio_flush(oc->pb);
    uint8_t head[8];
    if (::pread(file.fd(), head, sizeof head, 0) != ssize_t(sizeof head) ||
        std::memcmp(head + 4, "ftyp", 4) != 0)
        return -1;
    return AV_RB32(head);
}

// Tests set MP4MUX_TEST_WRITE_GATE to a path: the write stage then waits after its
// first sample until that path exists, so a test can change an input or end the run
// at a known point of the writing. Only a build with the test hooks reads it.
void waitAtTestGate() {
#ifndef MP4MUX_TEST_HOOKS
    return;
#else
    const char* gate = std::getenv("MP4MUX_TEST_WRITE_GATE");
    if (!gate)
        return;
    std::fprintf(stderr, "Waiting for %s\n", gate);
    struct stat st;
    for (int i = 0; i < 6000 && ::stat(gate, &st) != 0; ++i)
        ::usleep(10000);
#endif
}

int64_t laneEndMs(const OutLane& l) {
    return l.endTs == AV_NOPTS_VALUE ? 0 : av_rescale_q(l.endTs, l.timeBase, AVRational{1, 1000});
}

// An input that gave fewer samples than it promised (the sample count of its index,
// or of the scan of a raw stream) ended early: a file cut short, or shrunk while the
// run read it. So did one whose reading failed.
std::string endedEarly(const std::vector<OutLane>& lanes, const Input* reader) {
    int64_t at = 0;
    int64_t of = 0;
    for (const OutLane& l : lanes) {
        if (l.reader != reader)
            continue;
        at = std::max(at, laneEndMs(l));
        of = std::max(of, l.source->lanes()[l.lane].durationMs);
    }
    return "\"" + reader->argument.path + "\" ended early at " + clockText(at) + " of " +
           (of > 0 ? clockText(of) : std::string("an unknown length"));
}

bool checkComplete(const std::vector<OutLane>& lanes, const DamageLog& damage, std::string& error) {
    // A track without a sample is no track: a player shows nothing of it, and the file
    // would say it holds what it does not.
    for (const OutLane& l : lanes) {
        if (l.written == 0) {
            error = laneName(l.input->argument.path, l.source->lanes()[l.lane]) +
                    ": the track gave no sample to write (it holds no data, or none that could be read)";
            return false;
        }
    }
    for (const OutLane& l : lanes) {
        const Lane& lane = l.source->lanes()[l.lane];
        if (lane.sampleCount > 0 && l.written < lane.sampleCount) {
            error = endedEarly(lanes, l.reader);
            return false;
        }
    }
    if (damage.damaged() > 0) {
        error = "\"" + damage.firstDamagedInput() +
                "\" has damaged data: " + std::to_string(damage.damaged()) +
                (damage.damaged() == 1 ? " packet was" : " packets were") +
                " skipped, so the output is incomplete";
        return false;
    }
    return true;
}

// A copied range that came up short means the input ended before the samples its index
// lists: said as for any input that ends early.
std::string writeFailureText(const OutputFile& file, const std::vector<OutLane>& lanes, int ret) {
    for (const OutLane& l : lanes)
        if (file.sourceEnded() >= 0 && l.source->lanes()[l.lane].copyFd == file.sourceEnded())
            return endedEarly(lanes, l.reader);
    return "cannot write the output: " + writeErrorText(file, ret);
}

// Writes one packet. A packet that stands for a sample to copy goes through the writer
// for its index entry, while its bytes are copied from the input at their place; the
// writer must take it whole, as it takes every sample of the codecs copied.
int writeSample(AVFormatContext* oc, OutputFile& file, const OutLane& lane, AVPacket* pkt) {
    const int copyFd = lane.source->lanes()[lane.lane].copyFd;
    if (copyFd < 0 || pkt->pos < 0)
        return av_write_frame(oc, pkt);
    avio_flush(oc->pb);
    oc->pb->direct = 1;
    file.copyNextFrom(pkt->data, copyFd, pkt->pos, pkt->size);
    const int ret = av_write_frame(oc, pkt);
    if (ret >= 0 && file.copyPending() != 0) {
        file.copyNextFrom(nullptr, -1, 0, 0);
        return AVERROR_BUG;
    }
    return ret;
}

// The write stage: packets of every track in decode-time order.
bool interleave(WriteState& state, std::vector<OutLane>& lanes, OutputFile& file, ProgressMeter& meter,
                std::string& error) {
    int64_t estimate = 0;
    for (const OutLane& l : lanes)
        estimate += l.source->lanes()[l.lane].estimatedBytes;
    meter.begin("ISO File Writing");

    std::map<std::pair<TrackSource*, size_t>, size_t> laneIndex;
    std::vector<AVRational> timeBases;
    for (size_t i = 0; i < lanes.size(); ++i) {
        laneIndex[{lanes[i].source, lanes[i].lane}] = i;
        timeBases.push_back(lanes[i].timeBase);
    }
    PacketInterleaver order(timeBases, kMaxBufferedBytes);
    std::set<TrackSource*> begun;
    for (const OutLane& l : lanes)
        if (begun.insert(l.source).second)
            l.source->beginWriting();
    int64_t packetsWritten = 0;
    DamageLog damage;
    AVPacket* pkt = av_packet_alloc();
    bool failed = false;
    while (!failed) {
        // Make sure every track that still has packets shows its next one.
        for (size_t i = 0; i < lanes.size() && !failed; ++i) {
            Input* in = lanes[i].reader;
            while (!order.holds(i) && !in->done && !order.full()) {
                size_t which = 0;
                damage.startReading(in->argument.path);
                const int ret = in->source->readPacket(pkt, which);
                damage.stopReading();
                if (ret == AVERROR_EOF) {
                    in->done = true;
                    break;
                }
                if (ret < 0) {
                    // The warning says where and why the reading stopped; the error
                    // says how much of the input made it into the output.
                    std::fprintf(stderr, "Warning: %s\n",
                                 readErrorText(in->argument.path, in->source->readOffset(), ret).c_str());
                    error = endedEarly(lanes, in);
                    failed = true;
                    break;
                }
                if (pkt->flags & AV_PKT_FLAG_CORRUPT)
                    damage.noteDamagedPacket(in->argument.path);
                const size_t target = laneIndex[{in->source.get(), which}];
                OutLane& to = lanes[target];
                const int64_t end = pkt->pts + std::max<int64_t>(pkt->duration, 0);
                if (to.endTs == AV_NOPTS_VALUE || end > to.endTs)
                    to.endTs = end;
                order.push(target, av_packet_clone(pkt));
                av_packet_unref(pkt);
            }
        }
        if (failed)
            break;
        size_t track = 0;
        AVPacket* next = order.pop(track);
        if (!next)
            break;
        OutLane* best = &lanes[track];
        next->stream_index = best->stream->index;
        av_packet_rescale_ts(next, best->timeBase, best->stream->time_base);
        const int ret = writeSample(state.out.oc, file, *best, next);
        av_packet_free(&next);
        ++best->written;
        if (writeFailed(file, ret)) {
            error = writeFailureText(file, lanes, ret);
            failed = true;
            break;
        }
        if (++packetsWritten == 1)
            waitAtTestGate();
        meter.update(double(file.bytesWritten()), double(estimate));
    }
    av_packet_free(&pkt);
    state.out.oc->pb->direct = 0;
    if (!failed && !file.flushCopies()) {
        error = writeFailureText(file, lanes, 0);
        failed = true;
    }
    return !failed && checkComplete(lanes, damage, error);
}

// The index, then the rename. When the samples written could need more room than
// was kept at the front, the index goes to the end instead and the kept room
// becomes a free box: a second pass over the file would cost more than the seek
// a player makes.
bool commit(WriteState& state, const std::vector<OutLane>& lanes, const std::vector<ChapterEntry>& chapters,
            OutputFile& file, std::string& error) {
    AVFormatContext* oc = state.out.oc;
    const bool fits = moovBound(lanes, chapters, true) + state.tagBytes <= state.moovReserve;
    const int64_t reservePos = fits ? 0 : fileTypeBoxSize(oc, file);
    if (!fits && (reservePos < 8 || av_opt_set_int(oc->priv_data, "moov_size", 0, 0) < 0)) {
        error = "cannot finish the output: the index does not fit in the room kept for it";
        return false;
    }
    int ret = av_write_trailer(oc);
    if (!fits && !writeFailed(file, ret)) {
        uint8_t box[8];
        AV_WB32(box, uint32_t(state.moovReserve));
        std::memcpy(box + 4, "free", 4);
        avio_seek(oc->pb, reservePos, SEEK_SET);
        avio_write(oc->pb, box, sizeof box);
        avio_flush(oc->pb);
    }
    if (writeFailed(file, ret)) {
        error = "cannot finish the output: " + writeErrorText(file, ret);
        return false;
    }
    avio_flush(oc->pb);
    // Dolby Vision profile 5 has no HDR10 or SDR base layer to fall back on: its sample
    // entry says Dolby Vision, "dvh1" with the parameter sets in the entry only, "dvhe"
    // where the samples carry them too (an "hev1" input). Profile 8 keeps the HEVC entry
    // that players without Dolby Vision show.
    for (const OutLane& l : lanes) {
        if (!l.firstOfInput || l.input->settings.dolbyVision != DolbyVisionProfile::Profile5)
            continue;
        const bool inBand = l.source->lanes()[l.lane].sourceTag == MKTAG('h', 'e', 'v', '1') ||
                            l.stream->codecpar->extradata_size == 0;
        if (!renameSampleEntry(file.fd(), uint32_t(l.stream->id), inBand ? "dvhe" : "dvh1", error))
            return false;
    }
    return file.commit(error);
}

} // namespace

bool runMux(const MuxRequest& request, std::string& error) {
    Inputs inputs;
    if (!checkRequest(request, inputs, error))
        return false;
    ItemTags tags;
    if (request.itags && !parseItemTags(*request.itags, tags, error))
        return false;

    // The output folder must take a file before any input is read.
    installCleanupSignalHandlers();
    OutputFile file;
    if (!file.create(request.output, error))
        return false;

    ProgressMeter meter;
    OpenedSources opened;
    if (!openSources(inputs, meter, opened, error))
        return false;

    std::vector<OutLane> lanes = planLanes(inputs, opened);
    if (lanes.empty()) {
        error = "no track to write";
        return false;
    }

    WriteState state;
    state.tags = tags;
    if (!setUpStreams(state, lanes, opened.chapters, file, error))
        return false;
    if (!interleave(state, lanes, file, meter, error))
        return false;
    if (!commit(state, lanes, opened.chapters, file, error))
        return false;
    meter.end();
    return true;
}

} // namespace mp4mux

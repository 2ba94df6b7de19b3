#include "text/subtitle_source.h"

#include <algorithm>

#include "text/text_tracks.h"

namespace mp4mux {

namespace {

void setExtradata(AVCodecParameters* par, const uint8_t* data, size_t size) {
    par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (par->extradata) {
        std::copy(data, data + size, par->extradata);
        par->extradata_size = int(size);
    }
}

bool checkSelector(const AddArgument& argument, std::string& error) {
    if (argument.trackId && *argument.trackId != 1) {
        error = "no track with ID " + std::to_string(*argument.trackId) + " in \"" + argument.path + "\"";
        return false;
    }
    return true;
}

class TimedTextSource : public TrackSource {
  public:
    TimedTextSource(const AddArgument& argument, const TrackSettings& settings, bool ttxt)
        : argument_(argument), settings_(settings), ttxt_(ttxt) {}

    bool open(ProgressMeter& meter, std::string& error) override {
        if (!checkSelector(argument_, error))
            return false;
        meter.begin(ttxt_ ? "Importing TTXT" : "Importing SRT");
        std::vector<TextCue> cues;
        std::string reason;
        const bool ok =
            ttxt_ ? readTtxt(argument_.path, cues, reason) : readSrt(argument_.path, cues, reason);
        if (!ok) {
            error = "cannot read \"" + argument_.path + "\": " + reason;
            return false;
        }
        samples_ = cuesToSamples(std::move(cues));
        Lane lane;
        lane.codecpar = avcodec_parameters_alloc();
        lane.codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        lane.codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        const std::vector<uint8_t> description = tx3gSampleDescription();
        setExtradata(lane.codecpar, description.data(), description.size());
        lane.timeBase = AVRational{1, 1000};
        for (const TimedSample& s : samples_)
            lane.estimatedBytes += int64_t(s.text.size()) + 2;
        if (!samples_.empty())
            lane.durationMs = samples_.back().startMs + samples_.back().durationMs + settings_.delayMs;
        lanes_.push_back(lane);
        meter.end();
        return true;
    }

    int readPacket(AVPacket* pkt, size_t& lane) override {
        if (next_ >= samples_.size())
            return AVERROR_EOF;
        const TimedSample& s = samples_[next_++];
        const std::vector<uint8_t> body = tx3gSample(s.text);
        const int ret = av_new_packet(pkt, int(body.size()));
        if (ret < 0)
            return ret;
        std::copy(body.begin(), body.end(), pkt->data);
        pkt->pts = pkt->dts = s.startMs + settings_.delayMs;
        pkt->duration = s.durationMs;
        pkt->flags |= AV_PKT_FLAG_KEY;
        lane = 0;
        return 0;
    }

  private:
    AddArgument argument_;
    TrackSettings settings_;
    bool ttxt_;
    std::vector<TimedSample> samples_;
    size_t next_ = 0;
};

class VobSubSource : public TrackSource {
  public:
    VobSubSource(const AddArgument& argument, const TrackSettings& settings)
        : argument_(argument), settings_(settings) {}

    bool open(ProgressMeter& meter, std::string& error) override {
        if (!checkSelector(argument_, error))
            return false;
        meter.begin("Importing VobSub");
        std::string reason;
        if (!readVobSub(argument_.path, track_, reason)) {
            error = "cannot read \"" + argument_.path + "\": " + reason;
            return false;
        }
        std::stable_sort(track_.packets.begin(), track_.packets.end(),
                         [](const VobSubPacket& a, const VobSubPacket& b) { return a.startMs < b.startMs; });
        Lane lane;
        lane.codecpar = avcodec_parameters_alloc();
        lane.codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        lane.codecpar->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
        lane.codecpar->width = track_.width;
        lane.codecpar->height = track_.height;
        setExtradata(lane.codecpar, reinterpret_cast<const uint8_t*>(track_.idxHeader.data()),
                     track_.idxHeader.size());
        lane.timeBase = AVRational{1, 1000};
        for (const VobSubPacket& p : track_.packets) {
            lane.estimatedBytes += int64_t(p.data.size());
            lane.durationMs = std::max(lane.durationMs, p.startMs + p.durationMs + settings_.delayMs);
        }
        lanes_.push_back(lane);
        meter.end();
        return true;
    }

    int readPacket(AVPacket* pkt, size_t& lane) override {
        while (next_ < track_.packets.size()) {
            VobSubPacket& p = track_.packets[next_++];
            if (p.data.empty())
                continue;
            const int ret = av_new_packet(pkt, int(p.data.size()));
            if (ret < 0)
                return ret;
            std::copy(p.data.begin(), p.data.end(), pkt->data);
            std::vector<uint8_t>().swap(p.data); // written once; give the memory back
            int64_t start = p.startMs + settings_.delayMs;
            if (start <= lastStart_)
                start = lastStart_ + 1;
            lastStart_ = start;
            pkt->pts = pkt->dts = start;
            pkt->duration = std::max<int64_t>(p.durationMs, 1);
            pkt->flags |= AV_PKT_FLAG_KEY;
            lane = 0;
            return 0;
        }
        return AVERROR_EOF;
    }

  private:
    AddArgument argument_;
    TrackSettings settings_;
    VobSubTrack track_;
    size_t next_ = 0;
    int64_t lastStart_ = INT64_MIN;
};

} // namespace

std::vector<TimedSample> cuesToSamples(std::vector<TextCue> cues) {
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    std::vector<TimedSample> out;
    int64_t cursor = 0;
    for (size_t i = 0; i < cues.size(); ++i) {
        const TextCue& c = cues[i];
        int64_t start = std::max<int64_t>(c.startMs, cursor);
        int64_t end = c.endMs;
        if (i + 1 < cues.size())
            end = std::min(end, cues[i + 1].startMs);
        if (end <= start)
            continue; // hidden entirely by the next cue
        if (start > cursor)
            out.push_back({cursor, start - cursor, std::string()});
        out.push_back({start, end - start, c.text});
        cursor = end;
    }
    return out;
}

std::unique_ptr<TrackSource> makeTimedTextSource(const AddArgument& argument, const TrackSettings& settings) {
    return std::make_unique<TimedTextSource>(argument, settings, lowerExtension(argument.path) == ".ttxt");
}

std::unique_ptr<TrackSource> makeVobSubSource(const AddArgument& argument, const TrackSettings& settings) {
    return std::make_unique<VobSubSource>(argument, settings);
}

} // namespace mp4mux

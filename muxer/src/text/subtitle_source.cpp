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
            lane.estimatedBytes += int64_t(s.text.size()) + 2 +
                                   (s.styles.empty() ? 0 : 10 + 12 * int64_t(s.styles.size())) +
                                   12 * int64_t(s.effects.highlights.size() + s.effects.blinks.size() + 1);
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
        const std::vector<uint8_t> body = tx3gSample(s.text, s.styles, s.effects);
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
    cues.erase(
        std::remove_if(cues.begin(), cues.end(), [](const TextCue& c) { return c.endMs <= c.startMs; }),
        cues.end());
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    std::vector<int64_t> bounds;
    for (const TextCue& c : cues) {
        bounds.push_back(c.startMs);
        bounds.push_back(c.endMs);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    std::vector<TimedSample> out;
    auto append = [&out](int64_t start, int64_t end, std::string text, std::vector<TextStyle> styles,
                         TextEffects effects) {
        // A sample that shows what the one before shows only makes it longer.
        if (!out.empty() && out.back().text == text && out.back().styles == styles &&
            out.back().effects == effects) {
            out.back().durationMs = end - out.back().startMs;
            return;
        }
        out.push_back({start, end - start, std::move(text), std::move(styles), std::move(effects)});
    };
    if (!bounds.empty() && bounds.front() > 0)
        append(0, bounds.front(), {}, {}, {});

    // Sweep the timeline: between two neighbouring bounds the same cues are shown, those
    // that started and have not ended, in the order they started.
    std::vector<const TextCue*> shown;
    size_t nextCue = 0;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
        const int64_t from = bounds[b], to = bounds[b + 1];
        shown.erase(
            std::remove_if(shown.begin(), shown.end(), [from](const TextCue* c) { return c->endMs <= from; }),
            shown.end());
        while (nextCue < cues.size() && cues[nextCue].startMs <= from)
            shown.push_back(&cues[nextCue++]);
        std::string text;
        std::vector<TextStyle> styles;
        TextEffects effects;
        size_t offset = 0; // characters before the cue being joined
        auto shifted = [&offset](std::vector<TextRange>& to, const std::vector<TextRange>& from) {
            for (TextRange range : from) {
                if (offset + range.startChar >= 0xFFFF)
                    continue;
                range.startChar = uint16_t(offset + range.startChar);
                range.endChar = uint16_t(std::min<size_t>(offset + range.endChar, 0xFFFF));
                to.push_back(range);
            }
        };
        for (const TextCue* c : shown) {
            if (c->text.empty())
                continue;
            if (!text.empty()) {
                text += '\n';
                ++offset;
            }
            text += c->text;
            for (TextStyle style : c->styles) {
                if (offset + style.startChar >= 0xFFFF)
                    continue;
                style.startChar = uint16_t(offset + style.startChar);
                style.endChar = uint16_t(std::min<size_t>(offset + style.endChar, 0xFFFF));
                styles.push_back(style);
            }
            shifted(effects.highlights, c->effects.highlights);
            shifted(effects.blinks, c->effects.blinks);
            // One colour serves every highlight of a sample: the first cue that names one.
            if (c->effects.hasHighlightColour && !effects.hasHighlightColour) {
                effects.hasHighlightColour = true;
                effects.highlightRgba = c->effects.highlightRgba;
            }
            offset += utf8Length(c->text);
        }
        append(from, to, std::move(text), std::move(styles), std::move(effects));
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

/*
 * Turns subtitle files into track sources that give the muxer one lane of timed packets, and
 * converts text tracks taken from other containers to tx3g. TimedTextSource picks a reader by
 * form. Its open() reads the cues, merges them on the timeline with cuesToSamples, and fills the
 * lane's codec parameters, size estimate and duration; readPacket() then hands out the prepared
 * samples in order as mov_text packets. VobSubSource does the same with DVD subtitle packets from
 * readVobSub and frees each packet's bytes once it is written. open() must succeed before
 * readPacket() is called, since readPacket only serves what open stored.
 */
#include "text/subtitle_source.h"

#include <algorithm>
#include <cstdio>
#include <map>

extern "C" {
#include <libavutil/mathematics.h>
}

#include "common/track_settings.h"
#include "text/subtitle_formats.h"

#include "text/text_tracks.h"

namespace mp4mux {

namespace {

// The buffer gets AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes past the data, as FFmpeg requires for
// extradata; if the allocation fails, extradata stays null and extradata_size is not set.
void setExtradata(AVCodecParameters* par, const uint8_t* data, size_t size) {
    par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (par->extradata) {
        std::copy(data, data + size, par->extradata);
        par->extradata_size = int(size);
    }
}

// A subtitle file holds a single track, so only track ID 1 passes, and naming any track kind
// fails; with no selector at all the check passes.
bool checkSelector(const AddArgument& argument, std::string& error) {
    if (argument.trackId && *argument.trackId != 1) {
        error = "no track with ID " + std::to_string(*argument.trackId) + " in \"" + argument.path + "\"";
        return false;
    }
    if (argument.trackKind) {
        error = std::string("no ") + (*argument.trackKind == TrackKind::Video ? "video" : "audio") +
                " track in \"" + argument.path + "\": it holds subtitles";
        return false;
    }
    return true;
}

enum class TextForm { Srt, Ttxt, Ass, WebVtt, MicroDvd };

const char* stageTitle(TextForm form) {
    switch (form) {
    case TextForm::Srt:
        return "Importing SRT";
    case TextForm::Ttxt:
        return "Importing TTXT";
    case TextForm::Ass:
        return "Importing SSA/ASS";
    case TextForm::WebVtt:
        return "Importing WebVTT";
    case TextForm::MicroDvd:
        return "Importing MicroDVD";
    }
    return "Importing text";
}

class TimedTextSource : public TrackSource {
  public:
    TimedTextSource(const AddArgument& argument, const TrackSettings& settings, TextForm form,
                    AVRational videoRate)
        : argument_(argument), settings_(settings), form_(form), videoRate_(videoRate) {}

    // The selector is checked before the meter starts, so a wrong selector fails without showing
    // an import stage.
    bool open(ProgressMeter& meter, std::string& error) override {
        if (!checkSelector(argument_, error))
            return false;
        meter.begin(stageTitle(form_));
        std::vector<TextCue> cues;
        std::string reason;
        std::vector<std::string> warnings;
        int ignoredTags = 0;
        bool ok = false;
        // Only the ASS reader counts ignored tags, and only the ASS and WebVTT readers add
        // warnings; the other forms leave both empty.
        switch (form_) {
        case TextForm::Srt:
            ok = readSrt(argument_.path, cues, reason);
            break;
        case TextForm::Ttxt:
            ok = readTtxt(argument_.path, cues, reason);
            break;
        case TextForm::Ass:
            ok = readAss(argument_.path, cues, ignoredTags, reason, &warnings);
            break;
        case TextForm::WebVtt:
            ok = readWebVtt(argument_.path, cues, reason, &warnings);
            break;
        case TextForm::MicroDvd:
            ok = readMicroDvdCues(cues, reason);
            break;
        }
        if (!ok) {
            error = "cannot read \"" + argument_.path + "\": " + reason;
            return false;
        }
        reportReadWarnings(warnings);
        // cuesToSamples drops cues that end at or before their start, so zero-length cues from any
        // reader never reach the track.
        samples_ = cuesToSamples(std::move(cues));
        Lane lane;
        lane.codecpar = avcodec_parameters_alloc();
        lane.codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        lane.codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        const std::vector<uint8_t> description = tx3gSampleDescription();
        setExtradata(lane.codecpar, description.data(), description.size());
        lane.timeBase = AVRational{1, 1000};
        // Per-sample estimate: text bytes plus 2, plus 10 and 12 per style run when there are
        // runs, plus 12 per highlight and blink and one more 12. For 5 text bytes, 2 runs and no
        // effects: 5 + 2 + 34 + 12 = 53.
        for (const TimedSample& s : samples_)
            lane.estimatedBytes += int64_t(s.text.size()) + 2 +
                                   (s.styles.empty() ? 0 : 10 + 12 * int64_t(s.styles.size())) +
                                   12 * int64_t(s.effects.highlights.size() + s.effects.blinks.size() + 1);
        // The samples run back to back in time order, so the last one ends latest; the delay moves
        // the whole track later.
        if (!samples_.empty())
            lane.durationMs = samples_.back().startMs + samples_.back().durationMs + settings_.delayMs;
        lanes_.push_back(lane);
        meter.end();
        reportIgnoredTags(argument_.path, ignoredTags);
        return true;
    }

    // Each call serves the next sample as a key packet with times in milliseconds, shifted by the
    // delay; lane is always 0 because the source has one lane.
    int readPacket(AVPacket* pkt, size_t& lane) override {
        if (next_ >= samples_.size())
            return AVERROR_EOF;
        const TimedSample& s = samples_[next_++];
        const std::vector<uint8_t> body = tx3gSample(s.text, s.styles, s.effects);
        const int ret = av_new_packet(pkt, int(body.size()));
        if (ret < 0)
            return ret;
        std::copy(body.begin(), body.end(), pkt->data);
        // Text samples are not reordered, so pts and dts are equal.
        pkt->pts = pkt->dts = s.startMs + settings_.delayMs;
        pkt->duration = s.durationMs;
        pkt->flags |= AV_PKT_FLAG_KEY;
        lane = 0;
        return 0;
    }

  private:
    // What the reader skipped or left out, each naming its line; a damaged file could
    // give thousands, so the log shows the first ones and how many more there were.
    void reportReadWarnings(const std::vector<std::string>& warnings) const {
        constexpr size_t kShown = 20;
        for (size_t i = 0; i < warnings.size() && i < kShown; ++i)
            std::fprintf(stderr, "Warning: \"%s\": %s\n", argument_.path.c_str(), warnings[i].c_str());
        if (warnings.size() > kShown)
            std::fprintf(stderr, "Warning: \"%s\": %zu more lines were skipped or changed as above\n",
                         argument_.path.c_str(), warnings.size() - kShown);
    }

    // MicroDVD counts frames: the rate given with the add, else the one on the file's
    // first line, else the video's.
    bool readMicroDvdCues(std::vector<TextCue>& cues, std::string& reason) {
        // The rate comes from the add's :fps first, then the file's first line, then the video.
        std::vector<FrameCue> frames;
        std::string rateText;
        if (!readMicroDvd(argument_.path, frames, rateText, reason))
            return false;
        AVRational rate{0, 1};
        if (settings_.fps)
            rate = *settings_.fps;
        else if (!rateText.empty() && !parseFrameRate(rateText, rate))
            rate = AVRational{0, 1};
        // Any rate with a non-positive numerator, including one from :fps, gives way to the
        // video's rate when that is known.
        if (rate.num <= 0 && videoRate_.num > 0)
            rate = videoRate_;
        if (rate.num <= 0 || rate.den <= 0) {
            reason = "MicroDVD cues count video frames, and no frame rate is known: add the video "
                     "first, or give the rate with :fps=";
            return false;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const FrameCue& f = frames[i];
            TextCue cue;
            // Frames to milliseconds: frame × den × 1000 / num, rounded by av_rescale. At
            // 24000/1001, frame 240 gives 240 × 1001000 / 24000 = 10010 ms.
            cue.startMs = av_rescale(f.startFrame, int64_t(rate.den) * 1000, rate.num);
            int64_t end = f.endFrame;
            if (end < 0) // "{100}{}": until the next cue, or a few seconds for the last
                end = i + 1 < frames.size() ? frames[i + 1].startFrame : -1;
            // With no later cue to end it, an open-ended last cue lasts 4000 ms.
            cue.endMs = end >= 0 ? av_rescale(end, int64_t(rate.den) * 1000, rate.num) : cue.startMs + 4000;
            cue.text = f.text;
            cue.styles = f.styles;
            cues.push_back(std::move(cue));
        }
        return true;
    }

    AddArgument argument_;
    TrackSettings settings_;
    TextForm form_;
    AVRational videoRate_;
    std::vector<TimedSample> samples_;
    // Index of the next sample readPacket hands out.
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
        // Stable sorting keeps file order among packets with the same start.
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
        // The duration is the latest end among all packets, because an earlier packet can end
        // after a later one.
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
            // Empty packets are skipped and never written.
            if (p.data.empty())
                continue;
            const int ret = av_new_packet(pkt, int(p.data.size()));
            if (ret < 0)
                return ret;
            std::copy(p.data.begin(), p.data.end(), pkt->data);
            std::vector<uint8_t>().swap(p.data); // written once; give the memory back
            int64_t start = p.startMs + settings_.delayMs;
            // Start times must rise strictly: a packet at or before the previous start moves to 1
            // ms after it, so two packets at 5000 become 5000 and 5001.
            if (start <= lastStart_)
                start = lastStart_ + 1;
            lastStart_ = start;
            pkt->pts = pkt->dts = start;
            // A duration of 0 or less is written as 1 ms.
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
    // Starts below any real time, so the first packet keeps its own start.
    int64_t lastStart_ = INT64_MIN;
};

} // namespace

// Example: cue A 1000–3000 and cue B 2000–4000 give bounds 1000, 2000, 3000, 4000 and samples
// 0–1000 empty, 1000–2000 "A", 2000–3000 "A\nB", 3000–4000 "B"; nothing follows the last end.
std::vector<TimedSample> cuesToSamples(std::vector<TextCue> cues) {
    cues.erase(
        std::remove_if(cues.begin(), cues.end(), [](const TextCue& c) { return c.endMs <= c.startMs; }),
        cues.end());
    // Sorting by start lets the sweep below add cues in order by moving one index forward.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    std::vector<int64_t> bounds;
    for (const TextCue& c : cues) {
        bounds.push_back(c.startMs);
        bounds.push_back(c.endMs);
    }
    std::sort(bounds.begin(), bounds.end());
    // Only distinct times remain, so no stretch between two bounds has zero length.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    std::vector<TimedSample> out;
    // Merging a sample into the one before it joins stretches with no visible change, such as two
    // empty gaps in a row, into one sample.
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
        // A cue ending exactly at this stretch's start is no longer shown.
        shown.erase(
            std::remove_if(shown.begin(), shown.end(), [from](const TextCue* c) { return c->endMs <= from; }),
            shown.end());
        // Every start is one of the bounds, so each cue enters in the stretch that begins at its
        // start.
        while (nextCue < cues.size() && cues[nextCue].startMs <= from)
            shown.push_back(&cues[nextCue++]);
        std::string text;
        std::vector<TextStyle> styles;
        TextEffects effects;
        // Counts code points, as utf8Length does, because style and effect ranges are character
        // offsets rather than byte offsets.
        size_t offset = 0; // characters before the cue being joined
        auto shifted = [&offset](std::vector<TextRange>& to, const std::vector<TextRange>& from) {
            for (TextRange range : from) {
                // Ranges that would start at or past 16-bit offset 0xFFFF are dropped, and their
                // ends are capped at 0xFFFF.
                if (offset + range.startChar >= 0xFFFF)
                    continue;
                range.startChar = uint16_t(offset + range.startChar);
                range.endChar = uint16_t(std::min<size_t>(offset + range.endChar, 0xFFFF));
                to.push_back(range);
            }
        };
        for (const TextCue* c : shown) {
            // A cue with empty text adds no line, no styles and no effects.
            if (c->text.empty())
                continue;
            if (!text.empty()) {
                text += '\n';
                // The joining line break takes one character, so the next cue's ranges start after
                // it.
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

// Only the extension is compared, in lower case; a .sub file counts only when its first text line
// is a MicroDVD cue.
bool isTimedTextFile(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".srt" || ext == ".ttxt" || ext == ".ass" || ext == ".ssa" || ext == ".vtt" ||
           (ext == ".sub" && looksLikeMicroDvd(path));
}

std::unique_ptr<TrackSource> makeTimedTextSource(const AddArgument& argument, const TrackSettings& settings,
                                                 AVRational videoRate) {
    const std::string ext = lowerExtension(argument.path);
    // An extension not listed falls back to SRT; .sub is taken as MicroDVD here without checking
    // its content again.
    const TextForm form = ext == ".ttxt"                   ? TextForm::Ttxt
                          : ext == ".ass" || ext == ".ssa" ? TextForm::Ass
                          : ext == ".vtt"                  ? TextForm::WebVtt
                          : ext == ".sub"                  ? TextForm::MicroDvd
                                                           : TextForm::Srt;
    return std::make_unique<TimedTextSource>(argument, settings, form, videoRate);
}

namespace {

class Tx3gConverter : public TextTrackConverter {
  public:
    std::vector<uint8_t> sampleDescription() const override { return tx3gSampleDescription(); }

    std::vector<TextSample> convert(AVCodecID codec, const std::string& codecHeader,
                                    std::vector<TextEvent> events, int& ignoredTags) const override {
        // ASS/SSA styles come from the track's codec header; other codecs get no style table.
        const std::map<std::string, AssStyle> styles = codec == AV_CODEC_ID_ASS || codec == AV_CODEC_ID_SSA
                                                           ? parseAssStyles(codecHeader)
                                                           : std::map<std::string, AssStyle>{};
        // Sorted by start so that the next event, used to end an event that has no duration, is
        // the one that follows in time.
        std::stable_sort(events.begin(), events.end(),
                         [](const TextEvent& a, const TextEvent& b) { return a.startMs < b.startMs; });
        std::vector<TextCue> cues;
        for (size_t i = 0; i < events.size(); ++i) {
            TextCue cue;
            cue.startMs = events[i].startMs;
            // An event without a duration lasts until the next one, the last a few seconds.
            cue.endMs = events[i].endMs >= 0 ? events[i].endMs
                        : i + 1 < events.size() && events[i + 1].startMs > events[i].startMs
                            ? events[i + 1].startMs
                            : cue.startMs + 4000;
            std::string marked = events[i].payload;
            // Trailing NUL, CR and LF bytes are stripped before the markup is parsed.
            while (!marked.empty() &&
                   (marked.back() == '\0' || marked.back() == '\n' || marked.back() == '\r'))
                marked.pop_back();
            // Any codec other than ASS, SSA or WebVTT is read as SRT markup.
            if (codec == AV_CODEC_ID_ASS || codec == AV_CODEC_ID_SSA)
                parseAssPacket(marked, styles, cue.text, cue.styles, ignoredTags);
            else if (codec == AV_CODEC_ID_WEBVTT)
                parseWebVttMarkup(marked, cue.text, cue.styles);
            else
                parseSrtMarkup(marked, cue.text, cue.styles);
            cues.push_back(std::move(cue));
        }
        std::vector<TextSample> samples;
        // The events go through the same timeline merge as file cues, and each resulting sample is
        // encoded as a tx3g body.
        for (const TimedSample& s : cuesToSamples(std::move(cues)))
            samples.push_back(TextSample{s.startMs, s.durationMs, tx3gSample(s.text, s.styles, s.effects)});
        return samples;
    }

    void reportIgnoredTags(const std::string& path, int count) const override {
        mp4mux::reportIgnoredTags(path, count);
    }
};

} // namespace

// Each call creates a new converter; the converter keeps no state between calls.
std::shared_ptr<const TextTrackConverter> containerTextConverter() {
    return std::make_shared<Tx3gConverter>();
}

void reportIgnoredTags(const std::string& path, int count) {
    // Nothing is printed for a count of zero; the plural "s" is dropped for exactly one tag.
    if (count > 0)
        std::fprintf(stderr,
                     "Warning: \"%s\": %d style override tag%s ignored (positioning, karaoke, drawing and "
                     "others an MP4 text track cannot show)\n",
                     path.c_str(), count, count == 1 ? "" : "s");
}

std::unique_ptr<TrackSource> makeVobSubSource(const AddArgument& argument, const TrackSettings& settings) {
    return std::make_unique<VobSubSource>(argument, settings);
}

} // namespace mp4mux

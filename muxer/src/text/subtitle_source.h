#pragma once

// Subtitle inputs read by the text readers: SRT, TTXT, ASS/SSA, WebVTT and MicroDVD
// become a tx3g (mov_text) track, VobSub a DVD subtitle track.

#include "sources/container_source.h"
#include "sources/track_source.h"
#include "text/text_tracks.h"

namespace mp4mux {

struct TimedSample {
    int64_t startMs = 0;
    int64_t durationMs = 0;
    std::string text;
    std::vector<TextStyle> styles = {};
};

// Cues to back-to-back samples from 0: gaps become empty samples, and where cues
// overlap the timeline is split so that each stretch shows every cue in force, one
// after the other in the order they start (each on its own line, styles kept), so
// every cue is shown for its whole time.
std::vector<TimedSample> cuesToSamples(std::vector<TextCue> cues);

// SRT, TTXT, ASS/SSA, WebVTT and MicroDVD (a .sub whose text starts with "{N}{M}")
// files, which become one tx3g track.
bool isTimedTextFile(const std::string& path);
// videoRate times MicroDVD frames when neither the add nor the file gives a rate.
std::unique_ptr<TrackSource> makeTimedTextSource(const AddArgument& argument, const TrackSettings& settings,
                                                 AVRational videoRate = AVRational{0, 1});
// Says once, on stderr, how many ASS override tags a track left out.
void reportIgnoredTags(const std::string& path, int count);
// The conversion of SRT, ASS/SSA and WebVTT tracks inside containers to tx3g.
std::shared_ptr<const TextTrackConverter> containerTextConverter();
std::unique_ptr<TrackSource> makeVobSubSource(const AddArgument& argument, const TrackSettings& settings);

} // namespace mp4mux

#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"
#include "queue/season_matcher.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// The endings each kind of companion file may have: the lists the frames accept.
SidecarKinds frameSidecarKinds();

// One video of a season made into a mux of its own.
struct SeasonJob {
    MuxSetup setup;
    // The language the episode was made in, which its default audio speaks: the
    // video's, else that of its own audio track players pick first; empty when the
    // file names none.
    QString originalLanguage;
    // What could not be taken, each a sentence naming the file ("Show.ac3 holds no
    // audio track."); the job goes on without it.
    QStringList notes;
};

// The mux of one episode from its own facts, as the main window would set up the same
// files one by one: the video (its track, frame rate, language and title), every audio
// and text subtitle track of the episode's own file (each with its language, title and
// default flag from MediaInfo), then the files matched beside it with the languages
// their names give (else their own), and a chapter file beside it. The default audio
// is the one in the episode's original language; the output goes beside the video.
// Reads the files with `media` (MediaInfo): call it off the window's thread.
SeasonJob seasonJob(const VideoSidecars& match, const MediaInspector& media);

// The parts seasonJob is made of, each on its own for whoever builds episodes
// differently (a preset, tags).
void takeEpisodeVideo(SeasonJob& job, const QString& video, const std::optional<MediaReport>& report);
std::vector<AudioTrackSetup> ownAudioTracks(const QString& video, const MediaReport& report);
std::vector<SubtitleTrackSetup> ownSubtitleTracks(const QString& video, const MediaReport& report);
// nullopt, with a note, for a file without an audio track that can be chosen.
std::optional<AudioTrackSetup> sidecarAudioTrack(const Sidecar& sidecar, const MediaInspector& media,
                                                 QStringList& notes);
SubtitleTrackSetup sidecarSubtitleTrack(const Sidecar& sidecar);
// The default audio: the first track in the original language, else the one the
// episode's own file marks, else none (players take the first). Subtitles keep the
// flag the episode's own file gives.
void chooseEpisodeDefaults(SeasonJob& job);

// Whether the job takes no audio, subtitle or chapter file at all: only then may the
// main window's files stand in for its own.
bool hasNoTracksOfItsOwn(const MuxSetup& setup);
// The audio, subtitle and chapter files (with their options) of `base` given to a job.
void takeBaseFiles(MuxSetup& setup, const MuxSetup& base);

// One track of a job's setup, as the season window lists and leaves out tracks.
enum class EpisodePart { Audio, Subtitle, Chapters };
// Leaves out the audio or subtitle track at index, or the chapters; a default that goes
// is chosen again among the tracks left. The setup keeps one (empty) track of each kind.
void leaveOutPart(SeasonJob& job, EpisodePart part, int index = 0);

} // namespace corvane

#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"

#include <optional>
#include <vector>

namespace corvane {

// The label of the one choice of a file with a single audio track.
inline const QString kOnlyOneTrack = QStringLiteral("Only One Track");

// What a file offers as audio, from its MediaInfo report.
struct AudioTrackCheck {
    enum class Result {
        NoAudio,     // no audio stream counted: the file is refused
        SingleTrack, // one track: chosen without asking
        Choice,      // two or more: the user chooses
    };
    Result result = Result::NoAudio;
    // The tracks that can be chosen, in the file's order. Of several tracks, one that
    // reports no ID is left out (a guessed selector could mux another track than the
    // one the user picked); a single raw track without ID is track 1, as for raw video.
    std::vector<TrackChoice> choices;
    int tracksWithoutId = 0; // left out for want of an ID
};
AudioTrackCheck checkAudioTracks(const MediaReport& report);

// The language (a position of the language table) and title a track gives its fields.
struct TrackDetails {
    std::optional<int> languagePosition; // nullopt: the language is not in the table
    QString title;
};
// The details a newly opened file gives: those of the last audio track whose language
// is found; nullopt when no track's language is.
std::optional<TrackDetails> detailsOfFile(const MediaReport& report);
// The details of the audio track with this ID; nullopt when the file has none such.
std::optional<TrackDetails> detailsOfTrack(const MediaReport& report, int id);

} // namespace corvane

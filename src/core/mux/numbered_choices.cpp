/*
 * Builds the track choices for one kind from a file's tracks, skipping any track the command could
 * not name by ID.
 */
#include "mux/numbered_choices.h"

#include "media/audio_track_description.h"

namespace corvane {

std::vector<TrackChoice> numberedChoices(const std::vector<const MediaTrack*>& tracks,
                                         QString (*describe)(const MediaTrack&), int& withoutId) {
    std::vector<TrackChoice> choices;
    int n = 0;
    for (const MediaTrack* track : tracks) {
        // Counted before the ID check, so a skipped track still uses up its number: a track after
        // one without an ID is still labelled "Track #2".
        ++n;
        const std::optional<int> id = track->id();
        if (!id) {
            // Added to, never reset, so the caller starts it at zero.
            ++withoutId;
            continue;
        }
        choices.push_back({*id, trackChoiceLabel(n, describe(*track))});
    }
    return choices;
}

} // namespace corvane

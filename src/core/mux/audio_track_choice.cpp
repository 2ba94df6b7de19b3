/*
 * Turns a file's media report into the audio choices a setup offers and into the language and
 * title its fields take. checkAudioTracks goes by the general track's audio count to refuse the
 * file, make one fixed choice or build a numbered list. detailsOfFile keeps the last Audio track
 * whose language the table detects, and detailsOfTrack matches an Audio track by ID.
 */
#include "mux/audio_track_choice.h"

#include "language/language_table.h"
#include "media/audio_track_description.h"
#include "mux/numbered_choices.h"

namespace corvane {

namespace mf = media_field;

AudioTrackCheck checkAudioTracks(const MediaReport& report) {
    AudioTrackCheck check;
    bool counted = false;
    int count = 0;
    if (const MediaTrack* general = report.general())
        count = general->value(mf::kAudioCount).value_or(QString()).toInt(&counted);
    // A missing or non-numeric count, or one of zero or below, keeps the default NoAudio with no
    // choices.
    if (!counted || count <= 0)
        return check;
    const std::vector<const MediaTrack*> tracks = report.tracksOfType(QStringLiteral("Audio"));
    if (count == 1) {
        check.result = AudioTrackCheck::Result::SingleTrack;
        // The count decides the single case, not the listed tracks. With no listed track, or one
        // without an ID, the choice falls back to ID 1.
        const std::optional<int> id = tracks.empty() ? std::nullopt : tracks.front()->id();
        check.choices = {{id.value_or(1), kOnlyOneTrack}};
        return check;
    }
    check.result = AudioTrackCheck::Result::Choice;
    check.choices = numberedChoices(tracks, describeAudioTrack, check.tracksWithoutId);
    return check;
}

std::optional<TrackDetails> detailsOfFile(const MediaReport& report) {
    std::optional<TrackDetails> details;
    for (const MediaTrack* track : report.tracksOfType(QStringLiteral("Audio")))
        if (const std::optional<int> position = LanguageTable::detect(track->renditions(mf::kLanguage)))
            details = TrackDetails{position, track->value(mf::kTitle).value_or(QString())};
    return details;
}

std::optional<TrackDetails> detailsOfTrack(const MediaReport& report, int id) {
    for (const MediaTrack* track : report.tracksOfType(QStringLiteral("Audio")))
        if (track->id() == id)
            return TrackDetails{LanguageTable::detect(track->renditions(mf::kLanguage)),
                                track->value(mf::kTitle).value_or(QString())};
    return std::nullopt;
}

} // namespace corvane

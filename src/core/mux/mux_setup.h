#pragma once

#include "mux/frame_rate.h"
#include "mux/library_tags.h"

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

enum class DolbyVisionProfile { None, Profile5, Profile81, Profile82 };

struct DolbyProfileEntry {
    DolbyVisionProfile profile;
    QString name;     // as the combobox shows it
    QString fragment; // appended to the video track's options
};
// "None", "Profile 5", "Profile 8.1", "Profile 8.2", in combobox order.
const std::vector<DolbyProfileEntry>& dolbyProfiles();
QString dolbyName(DolbyVisionProfile profile);
QString dolbyFragment(DolbyVisionProfile profile);

// The language code of the language table's first row, the empty name.
inline const QString kUndeterminedLanguage = QStringLiteral("und");

// Why a title cannot be taken as it stands, or nullopt when it can. The muxer reads an
// option value up to the next option key it has not seen yet, so a title holding such
// a key (":lang=", ":delay=", ...) would end early and turn its rest into an option.
std::optional<QString> titleRefusal(const QString& title);

// The title option a track carries: ":name=" and the title trimmed of white space at
// both ends; empty when the track carries no title option.
QString titleOption(const std::optional<QString>& title);

// One track of a file that the user may choose: its ID in the file and how the choice
// shows it.
struct TrackChoice {
    int id = 0;
    QString label;
    bool operator==(const TrackChoice& other) const { return id == other.id && label == other.label; }
};

// One audio tab: a file, the track of it the mux takes and that track's options.
struct AudioTrackSetup {
    std::optional<QString> input; // the path, as the user gave it
    // The tracks the file offers, in its order, and the ID of the chosen one. Choices
    // stay when a file cannot be inspected: the track of the file before is then taken.
    std::vector<TrackChoice> choices;
    std::optional<int> chosenId;
    // The title as typed or detected; nullopt after the field was cleared, when the
    // command carries no title option at all.
    std::optional<QString> title = QString();
    QString languageCode = kUndeterminedLanguage;
    int delayMs = 0;
    // Chosen as the audio track players pick first; see defaultTrackIndex.
    bool defaultTrack = false;

    // The choice chosenId names; nullptr when none does.
    const TrackChoice* chosen() const;
    // Takes the choices of a newly inspected file, the first one chosen.
    void offerChoices(std::vector<TrackChoice> offered);

    bool operator==(const AudioTrackSetup& other) const;
};

// One subtitle tab.
struct SubtitleTrackSetup {
    std::optional<QString> input;
    // The track of the file the mux takes: 1 for a subtitle file, the chosen text
    // track's ID (MediaInfo's) for a container such as an MKV.
    int trackId = 1;
    std::optional<QString> title = QString();
    QString languageCode = kUndeterminedLanguage;
    // Chosen as the subtitle track players pick first; see defaultTrackIndex.
    bool defaultTrack = false;
    // Every cue of the track is to be shown whatever subtitles the viewer chose (the
    // lines a film shows for foreign-language dialogue): players pick it on their own.
    bool forced = false;

    bool operator==(const SubtitleTrackSetup& other) const;
};

// The track of a kind that players pick first, as an index into its tracks: the one
// chosen as default, else the first. With presentOnly, only tracks holding a file
// count: an empty tab chosen as default leaves it to the first track with a file, and
// -1 means no track holds one.
template <typename Track> int defaultTrackIndex(const std::vector<Track>& tracks, bool presentOnly = false) {
    int first = -1;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (presentOnly && !tracks[i].input)
            continue;
        if (tracks[i].defaultTrack)
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

// Makes the track at index the default of its kind and no other; -1 leaves the choice
// to the first track.
template <typename Track> void chooseDefaultTrack(std::vector<Track>& tracks, int index) {
    for (size_t i = 0; i < tracks.size(); ++i)
        tracks[i].defaultTrack = int(i) == index;
}

// The mux being prepared: every choice the command and the output check are formed
// from, as typed values. An input is present when its optional holds a value. Paths are
// held as the user gave them, never quoted or braced.
struct MuxSetup {
    std::optional<QString> videoInput;
    // The ID of the video track in its file as MediaInfo gives it (the MP4/MOV track ID,
    // the Matroska track number, the transport stream's PID); 1 for a raw stream.
    // nullopt for a setup saved before the video had an ID: its command names track 1,
    // as it always did.
    std::optional<int> videoTrackId;
    // The video's frame rate; nullopt when none is known: a container's video is then
    // timed by its container, a raw stream cannot be muxed.
    std::optional<FrameRate> videoFrameRate;
    std::optional<QString> videoTitle = QString();
    QString videoLanguageCode = kUndeterminedLanguage;
    DolbyVisionProfile dolbyProfile = DolbyVisionProfile::None;

    // One entry per tab, in tab order; there is always at least one.
    std::vector<AudioTrackSetup> audioTracks{AudioTrackSetup{}};
    std::vector<SubtitleTrackSetup> subtitleTracks{SubtitleTrackSetup{}};

    std::optional<QString> chapterInput;
    // The file name of the video the chapter input was extracted from; nullopt when the
    // user gave the chapter file.
    std::optional<QString> chaptersImportedFrom;
    // The chapters the video carries, set when they are imported with it automatically.
    std::optional<int> videoChapterCount;

    // The output as chosen; absent after the user removed it.
    std::optional<QString> output;
    // The last output, normalised; kept when output is removed, and the one the
    // command names.
    QString lastOutput;
    // Where the save dialog starts and the name it proposes.
    QString defaultOutputFolder;
    QString defaultOutputName;

    // The file's tags and cover, as a media library lists it.
    LibraryTags tags;

    // Default output beside the video: <folder>/<name without last extension>.muxed_output.mp4,
    // normalised; sets output, lastOutput, defaultOutputFolder and defaultOutputName.
    void setDefaultOutput(const QString& videoPath);
    // Takes an output chosen in the save dialog.
    void chooseOutput(const QString& path);

    // True when any input file is present.
    bool hasInputs() const;

    bool operator==(const MuxSetup& other) const;
    bool operator!=(const MuxSetup& other) const { return !(*this == other); }
};

} // namespace corvane

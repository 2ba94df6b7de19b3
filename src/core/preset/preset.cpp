/*
 * Copies a setup's options that are not files into a preset and back again. presetOf records them,
 * keeping the output folder only when it differs from the default one; withPreset lays them onto a
 * setup by track position, keeps one default per kind and moves the output; libraryReadyEpisode
 * chains withPreset with episode tags.
 */
#include "preset/preset.h"

#include "queue/episode_name.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {
// Unlike defaultTrackIndex, there is no fallback to the first track: -1 when none is marked, which
// chooseDefaultTrack turns into no track marked at all.
template <typename Track> int firstMarkedDefault(const std::vector<Track>& tracks) {
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].defaultTrack)
            return int(i);
    return -1;
}
} // namespace

bool Preset::operator==(const Preset& other) const {
    return name == other.name && videoLanguageCode == other.videoLanguageCode &&
           videoTitle == other.videoTitle && dolbyProfile == other.dolbyProfile && audio == other.audio &&
           subtitles == other.subtitles && tags == other.tags && outputFolder == other.outputFolder;
}

Preset presetOf(const MuxSetup& setup, const QString& name) {
    Preset preset;
    preset.name = name;
    preset.videoLanguageCode = setup.videoLanguageCode;
    preset.videoTitle = setup.videoTitle;
    preset.dolbyProfile = setup.dolbyProfile;
    for (const AudioTrackSetup& track : setup.audioTracks)
        preset.audio.push_back({track.languageCode, track.title, track.delayMs, track.defaultTrack});
    for (const SubtitleTrackSetup& track : setup.subtitleTracks)
        preset.subtitles.push_back({track.languageCode, track.title, track.defaultTrack, track.forced});
    preset.tags.show = setup.tags.show;
    preset.tags.year = setup.tags.year;
    preset.tags.genre = setup.tags.genre;
    preset.tags.description = setup.tags.description;
    preset.tags.cover = setup.tags.cover;
    if (setup.output) {
        // cleanPath on both sides keeps a trailing slash or a "." segment from making the default
        // folder look like a different one.
        const QString folder = QFileInfo(*setup.output).absolutePath();
        if (QDir::cleanPath(folder) != QDir::cleanPath(setup.defaultOutputFolder))
            preset.outputFolder = folder;
    }
    return preset;
}

MuxSetup withPreset(MuxSetup setup, const Preset& preset) {
    setup.videoLanguageCode = preset.videoLanguageCode;
    setup.videoTitle = preset.videoTitle;
    setup.dolbyProfile = preset.dolbyProfile;
    // Stops at the shorter list: extra setup tracks keep their own options, extra preset entries
    // are ignored.
    for (size_t i = 0; i < setup.audioTracks.size() && i < preset.audio.size(); ++i) {
        AudioTrackSetup& track = setup.audioTracks[i];
        track.languageCode = preset.audio[i].languageCode;
        track.title = preset.audio[i].title;
        track.delayMs = preset.audio[i].delayMs;
        track.defaultTrack = preset.audio[i].defaultTrack;
    }
    for (size_t i = 0; i < setup.subtitleTracks.size() && i < preset.subtitles.size(); ++i) {
        SubtitleTrackSetup& track = setup.subtitleTracks[i];
        track.languageCode = preset.subtitles[i].languageCode;
        track.title = preset.subtitles[i].title;
        track.defaultTrack = preset.subtitles[i].defaultTrack;
        track.forced = preset.subtitles[i].forced;
    }
    // One default per kind at most, as the window keeps it: the first the preset marks.
    chooseDefaultTrack(setup.audioTracks, firstMarkedDefault(setup.audioTracks));
    chooseDefaultTrack(setup.subtitleTracks, firstMarkedDefault(setup.subtitleTracks));
    setup.tags.show = preset.tags.show;
    setup.tags.year = preset.tags.year;
    setup.tags.genre = preset.tags.genre;
    setup.tags.description = preset.tags.description;
    // A preset without a cover leaves the setup's cover in place rather than removing it.
    if (preset.tags.cover)
        setup.tags.cover = preset.tags.cover;
    // Only an existing output is moved: its file name stays and is joined to the preset's folder.
    if (preset.outputFolder && setup.output) {
        const QString name = QFileInfo(*setup.output).fileName();
        setup.chooseOutput(QDir(*preset.outputFolder).filePath(name));
    }
    return setup;
}

void libraryReadyEpisode(MuxSetup& setup, const QString& video, const std::optional<Preset>& preset) {
    if (preset)
        setup = withPreset(std::move(setup), *preset);
    // Applied after the preset, so the show, season and episode taken from the name replace what
    // the preset set.
    setup.tags = withEpisodeTags(setup.tags, video);
}

} // namespace corvane

/*
 * Builds one job of a season batch from a video and the companion files matched to it. seasonJob
 * inspects the video once, lets takeEpisodeVideo fill the video fields and the default output,
 * gathers the video's own audio and text tracks, settles the original language from them, then
 * appends the sidecar audio (each inspected in turn), the subtitle files and the first chapter
 * file. chooseEpisodeDefaults marks the default tracks, and runs again after leaveOutPart removes
 * a part; takeBaseFiles copies another setup's files in. No track list is left empty: keepOneTrack
 * puts in a default-built track, so whether a track is real is told by its input.
 */
#include "queue/season_setup.h"

#include "language/language_table.h"
#include "media/video_frame_rate.h"
#include "mux/audio_track_choice.h"
#include "mux/input_kinds.h"
#include "mux/subtitle_track_choice.h"
#include "mux/video_track_choice.h"
#include "util/paths.h"

#include <QFileInfo>
#include <algorithm>

namespace corvane {

namespace mf = media_field;

// The same ending lists the frames take for each input kind, so a batch picks up the files a frame
// would accept.
SidecarKinds frameSidecarKinds() {
    return {acceptedExtensions(InputKind::Audio), acceptedExtensions(InputKind::Subtitle),
            acceptedExtensions(InputKind::Chapter)};
}

namespace {
// Without a position the code is kUndeterminedLanguage.
QString codeAt(std::optional<int> position) {
    return position ? LanguageTable::rows()[static_cast<size_t>(*position)].code : kUndeterminedLanguage;
}

// MediaInfo says "Yes" for a track a player picks first (Matroska's default flag).
bool markedDefault(const MediaTrack& track) {
    return track.value(QStringLiteral("Default")).value_or(QString()) == QLatin1String("Yes");
}

// An ID matches only among tracks of the given type; nullptr when none has it.
const MediaTrack* trackWithId(const MediaReport& report, const QString& type, int id) {
    for (const MediaTrack* track : report.tracksOfType(type))
        if (track->id() == id)
            return track;
    return nullptr;
}

// Files whose text tracks the muxer takes by ID: the containers the subtitle frame
// takes, and MP4 files, whose timed text it copies the same way.
bool holdsTextTracksToTake(const QString& path) {
    static const QStringList kMp4{QStringLiteral(".mp4"), QStringLiteral(".m4v")};
    return isSubtitleContainer(path) || hasAcceptedExtension(path, kMp4);
}

// The placeholder has no input; hasNoTracksOfItsOwn and chooseEpisodeDefaults skip it by that.
template <typename Track> void keepOneTrack(std::vector<Track>& tracks) {
    if (tracks.empty())
        tracks.emplace_back();
}
} // namespace

// Every video field is reset first, so nothing of an earlier video stays; without a report the
// video keeps no frame rate and an undetermined language. The track read is the first choice of
// checkVideoTracks, else the report's first Video track.
void takeEpisodeVideo(SeasonJob& job, const QString& video, const std::optional<MediaReport>& report) {
    MuxSetup& setup = job.setup;
    setup.videoInput = video;
    setup.videoTrackId.reset();
    setup.videoFrameRate.reset();
    setup.videoChapterCount.reset();
    setup.videoTitle = QString();
    setup.videoLanguageCode = kUndeterminedLanguage;
    if (report) {
        const std::vector<const MediaTrack*> videos = report->tracksOfType(QStringLiteral("Video"));
        const VideoTrackCheck check = checkVideoTracks(*report);
        if (!check.choices.empty())
            setup.videoTrackId = check.choices.front().id;
        const MediaTrack* track = setup.videoTrackId ? videoTrackOf(*report, *setup.videoTrackId)
                                                     : (videos.empty() ? nullptr : videos.front());
        if (track) {
            setup.videoFrameRate = FrameRate::fromText(videoFrameRate(video, *track));
            // As the video frame takes them: a title only with a language the table knows.
            if (const std::optional<int> position = LanguageTable::detect(track->renditions(mf::kLanguage))) {
                setup.videoLanguageCode = codeAt(position);
                setup.videoTitle = track->value(mf::kTitle).value_or(QString());
            }
        }
    }
    // The job is still built; only a note warns of it.
    if (!setup.videoFrameRate && isRawVideoStream(video))
        job.notes
            << QStringLiteral("%1 states no frame rate; the job will fail.").arg(QFileInfo(video).fileName());
    setup.setDefaultOutput(video);
}

// One setup per choice, each offered all the choices but fixed to its own ID, with language and
// title from detailsOfTrack.
std::vector<AudioTrackSetup> ownAudioTracks(const QString& video, const MediaReport& report) {
    std::vector<AudioTrackSetup> tracks;
    const AudioTrackCheck check = checkAudioTracks(report);
    for (const TrackChoice& choice : check.choices) {
        AudioTrackSetup track;
        track.input = video;
        track.offerChoices(check.choices);
        track.chosenId = choice.id;
        if (const std::optional<TrackDetails> details = detailsOfTrack(report, choice.id)) {
            track.languageCode = codeAt(details->languagePosition);
            track.title = details->title;
        }
        const MediaTrack* own = trackWithId(report, QStringLiteral("Audio"), choice.id);
        if (!own && check.choices.size() == 1) {
            const std::vector<const MediaTrack*> all = report.tracksOfType(QStringLiteral("Audio"));
            own = all.empty() ? nullptr : all.front();
            if (own) {
                track.languageCode = codeAt(LanguageTable::detect(own->renditions(mf::kLanguage)));
                track.title = own->value(mf::kTitle).value_or(QString());
            }
        }
        track.defaultTrack = own && markedDefault(*own);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::vector<SubtitleTrackSetup> ownSubtitleTracks(const QString& video, const MediaReport& report) {
    std::vector<SubtitleTrackSetup> tracks;
    // For any other kind of file no own subtitle tracks are taken, whatever the report lists.
    if (!holdsTextTracksToTake(video))
        return tracks;
    for (const TrackChoice& choice : checkSubtitleTracks(report).choices) {
        SubtitleTrackSetup track;
        track.input = video;
        track.trackId = choice.id;
        // A choice with no Text track of its ID keeps the setup's own language, title and default
        // flag.
        if (const MediaTrack* own = trackWithId(report, QStringLiteral("Text"), choice.id)) {
            track.languageCode = codeAt(LanguageTable::detect(own->renditions(mf::kLanguage)));
            track.title = own->value(mf::kTitle).value_or(QString());
            track.defaultTrack = markedDefault(*own);
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::optional<AudioTrackSetup> sidecarAudioTrack(const Sidecar& sidecar, const MediaInspector& media,
                                                 QStringList& notes) {
    // A file that cannot be inspected gives an empty check: no choices, so it is left out with a
    // note.
    const std::optional<MediaReport> report = media.inspect(sidecar.path);
    const AudioTrackCheck check = report ? checkAudioTracks(*report) : AudioTrackCheck{};
    if (check.result == AudioTrackCheck::Result::NoAudio || check.choices.empty()) {
        notes << QStringLiteral("%1 holds no audio track that can be chosen; it is left out.")
                     .arg(QFileInfo(sidecar.path).fileName());
        return std::nullopt;
    }
    AudioTrackSetup track;
    track.input = sidecar.path;
    // Of several tracks the first is taken, as a new tab takes it.
    track.offerChoices(check.choices);
    // Details of the first chosen track, else of the file as a whole.
    std::optional<TrackDetails> details = detailsOfTrack(*report, check.choices.front().id);
    if (!details)
        details = detailsOfFile(*report);
    if (details) {
        track.languageCode = codeAt(details->languagePosition);
        track.title = details->title;
    }
    // The name's language wins: whoever named the file said what it holds.
    if (sidecar.language)
        track.languageCode = sidecar.language->code;
    return track;
}

// Subtitle files are not inspected: only the path and the language of the name are set.
SubtitleTrackSetup sidecarSubtitleTrack(const Sidecar& sidecar) {
    SubtitleTrackSetup track;
    track.input = sidecar.path;
    if (sidecar.language)
        track.languageCode = sidecar.language->code;
    return track;
}

// The first real audio track in the original language wins; else the index defaultTrackIndex
// gives. With original "jpn" and tracks [eng marked default, jpn sidecar], the sidecar is chosen
// and named default, since its language matches.
void chooseEpisodeDefaults(SeasonJob& job) {
    std::vector<AudioTrackSetup>& audio = job.setup.audioTracks;
    int chosen = -1;
    if (!job.originalLanguage.isEmpty())
        for (size_t i = 0; i < audio.size() && chosen < 0; ++i)
            if (audio[i].input && audio[i].languageCode == job.originalLanguage)
                chosen = int(i);
    if (chosen < 0)
        chosen = defaultTrackIndex(audio, true);
    // Only a track some file marks, or the original language picks, is named default;
    // with neither, players take the first as they always do.
    const bool named =
        chosen >= 0 &&
        (audio[size_t(chosen)].defaultTrack ||
         (!job.originalLanguage.isEmpty() && audio[size_t(chosen)].languageCode == job.originalLanguage));
    // With -1 no audio track is named default.
    chooseDefaultTrack(audio, named ? chosen : -1);
    std::vector<SubtitleTrackSetup>& subtitles = job.setup.subtitleTracks;
    // Only a real subtitle track some file marks is made default; otherwise none is.
    const auto marked = std::find_if(subtitles.begin(), subtitles.end(),
                                     [](const SubtitleTrackSetup& t) { return t.input && t.defaultTrack; });
    chooseDefaultTrack(subtitles, marked == subtitles.end() ? -1 : int(marked - subtitles.begin()));
}

SeasonJob seasonJob(const VideoSidecars& match, const MediaInspector& media) {
    SeasonJob job;
    MuxSetup& setup = job.setup;
    // The one report serves the video fields, the own tracks and the chapter note.
    const std::optional<MediaReport> report = media.inspect(match.video);
    takeEpisodeVideo(job, match.video, report);

    std::vector<AudioTrackSetup> audio;
    std::vector<SubtitleTrackSetup> subtitles;
    if (report) {
        audio = ownAudioTracks(match.video, *report);
        subtitles = ownSubtitleTracks(match.video, *report);
    }
    // The original language: the video's, else that of the episode's own audio that
    // players pick first.
    if (setup.videoLanguageCode != kUndeterminedLanguage) {
        job.originalLanguage = setup.videoLanguageCode;
    } else if (const int first = defaultTrackIndex(audio, true); first >= 0) {
        if (audio[size_t(first)].languageCode != kUndeterminedLanguage)
            job.originalLanguage = audio[size_t(first)].languageCode;
    }

    for (const Sidecar& sidecar : match.ofKind(SidecarKind::Audio))
        if (std::optional<AudioTrackSetup> track = sidecarAudioTrack(sidecar, media, job.notes))
            audio.push_back(std::move(*track));
    for (const Sidecar& sidecar : match.ofKind(SidecarKind::Subtitle))
        subtitles.push_back(sidecarSubtitleTrack(sidecar));
    // Placeholders go in only after the sidecars, so a list holds one only when nothing at all was
    // found.
    keepOneTrack(audio);
    keepOneTrack(subtitles);
    setup.audioTracks = std::move(audio);
    setup.subtitleTracks = std::move(subtitles);

    const std::vector<Sidecar> chapters = match.ofKind(SidecarKind::Chapter);
    // matchSidecars gives at most one chapter file.
    setup.chapterInput = chapters.empty() ? std::nullopt : std::optional<QString>(chapters.front().path);
    // The video's own chapters are not taken from a batch: the user hears so, and can put
    // a chapter file beside it (Quarlen extracts one).
    if (!setup.chapterInput && report && holdsChapters(*report))
        job.notes << QStringLiteral("%1 carries chapters, which its job leaves out; a chapter file beside it "
                                    "(\"%2.txt\") is taken.")
                         .arg(QFileInfo(match.video).fileName(),
                              baseNameWithoutLastExtension(QFileInfo(match.video).fileName()));
    // Defaults last, once every track is in place.
    chooseEpisodeDefaults(job);
    return job;
}

// A setup holding only placeholders and no chapter file counts as having none.
bool hasNoTracksOfItsOwn(const MuxSetup& setup) {
    const auto present = [](const auto& track) { return bool(track.input); };
    return std::none_of(setup.audioTracks.begin(), setup.audioTracks.end(), present) &&
           std::none_of(setup.subtitleTracks.begin(), setup.subtitleTracks.end(), present) &&
           !setup.chapterInput;
}

// The video fields stay as they are; the base's lists are copied whole and get a placeholder when
// empty.
void takeBaseFiles(MuxSetup& setup, const MuxSetup& base) {
    setup.audioTracks = base.audioTracks;
    setup.subtitleTracks = base.subtitleTracks;
    setup.chapterInput = base.chapterInput;
    setup.chaptersImportedFrom = base.chaptersImportedFrom;
    keepOneTrack(setup.audioTracks);
    keepOneTrack(setup.subtitleTracks);
}

// An index out of range leaves the tracks unchanged; Chapters ignores the index and clears both
// chapter fields.
void leaveOutPart(SeasonJob& job, EpisodePart part, int index) {
    MuxSetup& setup = job.setup;
    const auto leaveOut = [index](auto& tracks) {
        if (index < 0 || size_t(index) >= tracks.size())
            return;
        tracks.erase(tracks.begin() + index);
        // Removing the last track leaves a placeholder in its place.
        keepOneTrack(tracks);
    };
    switch (part) {
    case EpisodePart::Audio:
        leaveOut(setup.audioTracks);
        break;
    case EpisodePart::Subtitle:
        leaveOut(setup.subtitleTracks);
        break;
    case EpisodePart::Chapters:
        setup.chapterInput.reset();
        setup.chaptersImportedFrom.reset();
        break;
    }
    // Recomputed because the removed track may have been the default, and the indices after it
    // have shifted.
    chooseEpisodeDefaults(job);
}

} // namespace corvane

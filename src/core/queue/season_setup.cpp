#include "queue/season_setup.h"

#include "language/language_table.h"
#include "media/video_frame_rate.h"
#include "mux/audio_track_choice.h"
#include "mux/input_kinds.h"
#include "mux/video_track_choice.h"

#include <QFileInfo>

namespace corvane {

SidecarKinds frameSidecarKinds() {
    return {acceptedExtensions(InputKind::Audio), acceptedExtensions(InputKind::Subtitle),
            acceptedExtensions(InputKind::Chapter)};
}

namespace {
template <typename Track> Track tabOptions(const std::vector<Track>& tabs, size_t index) {
    // The options of the tab at the same place, without its file; a tab the window does
    // not have starts as a new tab would.
    Track track = index < tabs.size() ? tabs[index] : Track{};
    track.input.reset();
    return track;
}
} // namespace

SeasonJob seasonJob(const MuxSetup& base, const VideoSidecars& match, bool useBaseFiles,
                    const MediaInspector& media) {
    SeasonJob job;
    MuxSetup& setup = job.setup;
    setup = base;
    const bool keepFiles = !match.hasMatch() && useBaseFiles;
    const QString videoName = QFileInfo(match.video).fileName();

    setup.videoInput = match.video;
    // The count of chapters imported from the main window's video belongs to that video.
    setup.videoChapterCount.reset();
    setup.videoFrameRate.reset();
    // Each episode's video is its own first video track, whatever ID the base's had.
    setup.videoTrackId.reset();
    if (const std::optional<MediaReport> report = media.inspect(match.video)) {
        const std::vector<const MediaTrack*> videos = report->tracksOfType(QStringLiteral("Video"));
        const VideoTrackCheck check = checkVideoTracks(*report);
        if (!check.choices.empty())
            setup.videoTrackId = check.choices.front().id;
        const MediaTrack* video = setup.videoTrackId ? videoTrackOf(*report, *setup.videoTrackId)
                                                     : (videos.empty() ? nullptr : videos.front());
        if (video)
            setup.videoFrameRate = FrameRate::fromText(videoFrameRate(match.video, *video));
    }
    if (!setup.videoFrameRate && isRawVideoStream(match.video))
        job.notes << QStringLiteral("%1 states no frame rate; the job will fail.").arg(videoName);

    if (!keepFiles) {
        std::vector<AudioTrackSetup> audio;
        for (const Sidecar& sidecar : match.ofKind(SidecarKind::Audio)) {
            AudioTrackSetup track = tabOptions(base.audioTracks, audio.size());
            const std::optional<MediaReport> report = media.inspect(sidecar.path);
            const AudioTrackCheck check = report ? checkAudioTracks(*report) : AudioTrackCheck{};
            if (check.result == AudioTrackCheck::Result::NoAudio || check.choices.empty()) {
                job.notes << QStringLiteral("%1 holds no audio track that can be chosen; it is left out.")
                                 .arg(QFileInfo(sidecar.path).fileName());
                continue;
            }
            track.input = sidecar.path;
            // Of several tracks the first is taken, as a new tab takes it.
            track.offerChoices(check.choices);
            if (sidecar.language)
                track.languageCode = sidecar.language->code;
            else if (const std::optional<TrackDetails> details = detailsOfFile(*report))
                if (details->languagePosition)
                    track.languageCode =
                        LanguageTable::rows()[static_cast<size_t>(*details->languagePosition)].code;
            audio.push_back(std::move(track));
        }
        if (audio.empty())
            audio.push_back(tabOptions(base.audioTracks, 0));
        setup.audioTracks = std::move(audio);

        std::vector<SubtitleTrackSetup> subtitles;
        for (const Sidecar& sidecar : match.ofKind(SidecarKind::Subtitle)) {
            SubtitleTrackSetup track = tabOptions(base.subtitleTracks, subtitles.size());
            track.input = sidecar.path;
            if (sidecar.language)
                track.languageCode = sidecar.language->code;
            subtitles.push_back(std::move(track));
        }
        if (subtitles.empty())
            subtitles.push_back(tabOptions(base.subtitleTracks, 0));
        setup.subtitleTracks = std::move(subtitles);

        const std::vector<Sidecar> chapters = match.ofKind(SidecarKind::Chapter);
        setup.chapterInput = chapters.empty() ? std::nullopt : std::optional<QString>(chapters.front().path);
    }

    setup.setDefaultOutput(match.video);
    return job;
}

} // namespace corvane

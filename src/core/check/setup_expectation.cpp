#include "check/setup_expectation.h"

namespace corvane {

namespace {

ExpectedTrack track(const QString& input, const std::optional<QString>& title, const QString& languageCode) {
    ExpectedTrack expected;
    expected.input = input;
    expected.title = title.value_or(QString()).trimmed();
    expected.language = languageCode;
    return expected;
}

} // namespace

OutputExpectation expectationOf(const MuxSetup& setup) {
    OutputExpectation expected;
    expected.output = setup.lastOutput;
    expected.video = track(setup.videoInput.value_or(QString()), setup.videoTitle, setup.videoLanguageCode);
    expected.video.trackId = setup.videoTrackId;
    expected.videoFps = setup.videoFrameRate ? setup.videoFrameRate->value() : 0.0;
    for (const AudioTrackSetup& audioSetup : setup.audioTracks) {
        if (!audioSetup.input)
            continue;
        ExpectedTrack audio = track(*audioSetup.input, audioSetup.title, audioSetup.languageCode);
        if (const TrackChoice* chosen = audioSetup.chosen())
            audio.trackId = chosen->id;
        audio.delayMs = audioSetup.delayMs;
        expected.audio.push_back(audio);
    }
    for (const SubtitleTrackSetup& subtitleSetup : setup.subtitleTracks) {
        if (!subtitleSetup.input)
            continue;
        // A subtitle file's one track, or the chosen text track of a container.
        ExpectedTrack subtitle = track(*subtitleSetup.input, subtitleSetup.title, subtitleSetup.languageCode);
        subtitle.trackId = subtitleSetup.trackId;
        expected.subtitles.push_back(subtitle);
    }
    expected.chapterFile = setup.chapterInput;
    expected.videoChapters = setup.videoChapterCount;
    return expected;
}

} // namespace corvane

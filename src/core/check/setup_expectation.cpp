/*
 * Turns a mux setup into what its output should hold: the video track, then one audio and one
 * subtitle expectation for each setup entry that has an input, in setup order, with the chapter
 * file and the video's chapter count copied over. Input facts such as durations, formats and
 * counts are left unset, and inputFactsRead stays false.
 */
#include "check/setup_expectation.h"

namespace corvane {

namespace {

// Fields every kind shares; a missing title becomes empty and spaces around it are dropped, so "
// Commentary " is expected as "Commentary".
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
    // 0 when the setup gave no frame rate, the value the expectation treats as unknown.
    expected.videoFps = setup.videoFrameRate ? setup.videoFrameRate->value() : 0.0;
    // Indices into the full setup lists, before entries without input are skipped, which is why
    // they are compared with i and not with a position in the expectation lists.
    const int defaultAudio = defaultTrackIndex(setup.audioTracks, true);
    const int defaultSubtitle = defaultTrackIndex(setup.subtitleTracks, true);
    for (size_t i = 0; i < setup.audioTracks.size(); ++i) {
        const AudioTrackSetup& audioSetup = setup.audioTracks[i];
        // An entry without an input file adds no track to the output, so none is expected.
        if (!audioSetup.input)
            continue;
        ExpectedTrack audio = track(*audioSetup.input, audioSetup.title, audioSetup.languageCode);
        // With nothing chosen, trackId stays nullopt: the input's first audio track.
        if (const TrackChoice* chosen = audioSetup.chosen())
            audio.trackId = chosen->id;
        audio.delayMs = audioSetup.delayMs;
        // Only the entry at the default index keeps isDefault true; every other audio track is set
        // false.
        audio.isDefault = int(i) == defaultAudio;
        expected.audio.push_back(audio);
    }
    for (size_t i = 0; i < setup.subtitleTracks.size(); ++i) {
        const SubtitleTrackSetup& subtitleSetup = setup.subtitleTracks[i];
        if (!subtitleSetup.input)
            continue;
        // A subtitle file's one track, or the chosen text track of a container.
        ExpectedTrack subtitle = track(*subtitleSetup.input, subtitleSetup.title, subtitleSetup.languageCode);
        subtitle.trackId = subtitleSetup.trackId;
        subtitle.isDefault = int(i) == defaultSubtitle;
        expected.subtitles.push_back(subtitle);
    }
    // Of a kind with one track, that track stays the default whichever tab was chosen.
    if (expected.audio.size() == 1)
        expected.audio.front().isDefault = true;
    if (expected.subtitles.size() == 1)
        expected.subtitles.front().isDefault = true;
    // chapterCount is left unset here.
    expected.chapterFile = setup.chapterInput;
    expected.videoChapters = setup.videoChapterCount;
    return expected;
}

} // namespace corvane

#include "check/setup_expectation.h"

namespace corvane {

namespace {

// The title text of a stored ":name=<text>" option.
QString titleText(const QString& titleOption) {
    static const QString kPrefix = QStringLiteral(":name=");
    return titleOption.startsWith(kPrefix) ? titleOption.mid(kPrefix.size()) : titleOption;
}

ExpectedTrack track(const QString& input, const QString& titleOption, const QString& languageCode) {
    ExpectedTrack expected;
    expected.input = input;
    expected.title = titleText(titleOption);
    expected.language = languageCode;
    return expected;
}

} // namespace

OutputExpectation expectationOf(const MuxSetup& setup) {
    OutputExpectation expected;
    expected.output = setup.lastOutput;
    expected.video =
        track(setup.videoInput.value_or(QString()), setup.videoTitleCmdInput, setup.videoLanguageCode);
    expected.videoFps = setup.detectVideoFps.value_or(QString()).toDouble();
    for (const AudioTrackSetup& audioSetup : setup.audioTracks) {
        if (!audioSetup.input)
            continue;
        ExpectedTrack audio = track(*audioSetup.input, audioSetup.titleCmdInput, audioSetup.languageCode);
        audio.trackId = audioSetup.chosenSelector().value_or(QString()).remove(QLatin1Char('#'));
        bool ok = false;
        const qint64 delay = audioSetup.delayText.trimmed().toLongLong(&ok);
        if (ok)
            audio.delayMs = delay;
        expected.audio.push_back(audio);
    }
    for (const SubtitleTrackSetup& subtitle : setup.subtitleTracks)
        if (subtitle.input)
            expected.subtitles.push_back(
                track(*subtitle.input, subtitle.titleCmdInput, subtitle.languageCode));
    expected.chapterFile = setup.chapterInput;
    expected.videoChapters = setup.videoChapterCount;
    return expected;
}

} // namespace corvane

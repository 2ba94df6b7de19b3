#include "check/setup_expectation.h"

#include "language/language_table.h"

namespace corvane {

namespace {

// The title text of a stored ":name=<text>" option.
QString titleText(const QString& titleOption) {
    static const QString kPrefix = QStringLiteral(":name=");
    return titleOption.startsWith(kPrefix) ? titleOption.mid(kPrefix.size()) : titleOption;
}

QString withoutEnclosingQuotes(const QString& text) {
    const QChar dq = QLatin1Char('"');
    if (text.size() >= 2 && text.startsWith(dq) && text.endsWith(dq))
        return text.mid(1, text.size() - 2);
    return text;
}

ExpectedTrack track(const QString& input, const QString& titleOption, const QString& languageName) {
    ExpectedTrack expected;
    expected.input = input;
    expected.title = titleText(titleOption);
    expected.language = LanguageTable::codeOf(languageName);
    return expected;
}

} // namespace

OutputExpectation expectationOf(const MuxSetup& setup, const MuxChoices& choices) {
    OutputExpectation expected;
    expected.output = withoutEnclosingQuotes(setup.outputQuoted);
    expected.video =
        track(setup.videoInput.value_or(QString()), setup.videoTitleCmdInput, choices.videoLanguageName);
    expected.videoFps = setup.detectVideoFps.value_or(QString()).toDouble();
    if (setup.audioInput) {
        ExpectedTrack audio = track(*setup.audioInput, setup.audioTitleCmdInput, choices.audioLanguageName);
        audio.trackId = setup.chosenAudioSelector().value_or(QString()).remove(QLatin1Char('#'));
        bool ok = false;
        const qint64 delay = choices.audioDelayText.trimmed().toLongLong(&ok);
        if (ok)
            audio.delayMs = delay;
        expected.audio.push_back(audio);
    }
    if (setup.subtitleInput)
        expected.subtitles.push_back(
            track(*setup.subtitleInput, setup.subtitleTitleCmdInput, choices.subtitleLanguageName));
    expected.chapterFile = setup.chapterInput;
    return expected;
}

} // namespace corvane

#include "check/output_check.h"
#include "check/input_facts.h"
#include "language/language_table.h"
#include "util/detached_work.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <map>

namespace corvane {

namespace {

const QString kVideo = QStringLiteral("Video");
const QString kAudio = QStringLiteral("Audio");
const QString kText = QStringLiteral("Text");
const QString kMenu = QStringLiteral("Menu");
const QString kUndetermined = QStringLiteral("und");

// MediaInfo allows a little slack on its own durations (whole milliseconds).
constexpr double kRoundingMs = 1.0;
constexpr double kAudioToleranceMs = 100.0;

// MP4 files store the terminology form of a language code; the table uses the
// bibliographic one.
QString bibliographicCode(const QString& code) {
    return bibliographicLanguageCode(code.toLower());
}

// An output track's language as a bibliographic ISO 639-2 code; "und" when it has none.
QString trackLanguage(const MediaTrack& track) {
    const std::optional<QString> value = track.value(media_field::kLanguage);
    if (!value || value->isEmpty())
        return kUndetermined;
    for (const QString& form : track.renditions(media_field::kLanguage))
        if (form.size() == 3)
            return bibliographicCode(form);
    return value->size() == 3 ? bibliographicCode(*value) : *value;
}

std::optional<double> durationMs(const MediaTrack* track) {
    if (!track)
        return std::nullopt;
    bool ok = false;
    const double ms = track->value(media_field::kDuration).value_or(QString()).toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

QString seconds(double ms) {
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 3);
}

QString plural(qsizetype count, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Chapters of the output: the entries of its chapter menu. An MP4 may carry the same
// chapters twice (a chapter track and a Nero list); the fullest menu counts.
int outputChapterCount(const MediaReport& report) {
    static const QRegularExpression entry(QStringLiteral("^\\d+:\\d\\d:\\d\\d\\.\\d+$"));
    int most = 0;
    for (const MediaTrack* menu : report.tracksOfType(kMenu)) {
        int count = 0;
        for (auto it = menu->values.cbegin(); it != menu->values.cend(); ++it)
            if (entry.match(it.key()).hasMatch())
                ++count;
        most = std::max(most, count);
    }
    return most;
}

// Reads each input once, however many tracks come from it: its headers first, the
// streams themselves only when the headers give no duration.
class InputReports {
  public:
    InputReports(const MediaInspector& headers, const MediaInspector& thorough)
        : headers_(headers), thorough_(thorough) {}

    // The input's track of that kind with that ID, or its only one of the kind.
    const MediaTrack* track(const ExpectedTrack& expected, const QString& type) {
        const MediaTrack* found = find(headers_, headerReports_, expected, type);
        if (found && durationMs(found))
            return found;
        const MediaTrack* deeper = find(thorough_, thoroughReports_, expected, type);
        return deeper ? deeper : found;
    }

  private:
    using Reports = std::map<QString, std::optional<MediaReport>>;

    static const MediaTrack* find(const MediaInspector& inspector, Reports& reports,
                                  const ExpectedTrack& expected, const QString& type) {
        auto it = reports.find(expected.input);
        if (it == reports.end())
            it = reports.emplace(expected.input, inspector.inspect(expected.input)).first;
        if (!it->second)
            return nullptr;
        return findExpectedTrack(*it->second, expected, type);
    }

    const MediaInspector& headers_;
    const MediaInspector& thorough_;
    Reports headerReports_;
    Reports thoroughReports_;
};

class Comparison {
  public:
    Comparison(const OutputExpectation& expected, const MediaReport& output, InputReports& inputs)
        : expected_(expected), output_(output), inputs_(inputs) {}

    QStringList run() {
        const MediaTrack* general = output_.general();
        if (general && general->value(QStringLiteral("IsTruncated")) == QLatin1String("Yes"))
            differ(QStringLiteral("the file is cut short: it holds less than its headers announce"));
        compareVideo();
        compareList(kAudio, expected_.audio, QStringLiteral("audio"));
        compareList(kText, expected_.subtitles, QStringLiteral("subtitle"));
        compareChapters();
        return differences_;
    }

  private:
    void differ(const QString& what) { differences_.append(what); }

    // What the input held when the job started, where that was read; otherwise what
    // it holds now.
    std::optional<double> inputDuration(const ExpectedTrack& expected, const QString& type) {
        if (expected_.inputFactsRead)
            return expected.inputDurationMs;
        return durationMs(inputs_.track(expected, type));
    }

    void compareLabels(const MediaTrack& track, const ExpectedTrack& expected, const QString& name) {
        if (!expected.language.isEmpty()) {
            const QString found = trackLanguage(track);
            if (found != bibliographicCode(expected.language))
                differ(QStringLiteral("%1 language is %2, expected %3").arg(name, found, expected.language));
        }
        const QString title = track.value(media_field::kTitle).value_or(QString());
        if (title != expected.title)
            differ(QStringLiteral("%1 title is \"%2\", expected \"%3\"").arg(name, title, expected.title));
    }

    void compareVideo() {
        const std::vector<const MediaTrack*> videos = output_.tracksOfType(kVideo);
        if (videos.size() != 1) {
            differ(QStringLiteral("%1, expected 1")
                       .arg(plural(videos.size(), QStringLiteral("video track"),
                                   QStringLiteral("video tracks"))));
            if (videos.empty())
                return;
        }
        const MediaTrack& video = *videos.front();
        compareLabels(video, expected_.video, QStringLiteral("video"));

        double fps = expected_.videoFps;
        if (fps <= 0)
            fps = video.value(media_field::kFrameRate).value_or(QString()).toDouble();
        const std::optional<double> out = durationMs(&video);
        const std::optional<double> in = inputDuration(expected_.video, kVideo);
        // Without a frame rate or an input duration there is nothing to hold it against.
        if (fps <= 0 || !out || !in)
            return;
        const double frameMs = 1000.0 / fps;
        if (std::fabs(*out - *in) > frameMs + kRoundingMs)
            differ(QStringLiteral("video lasts %1, its input %2").arg(seconds(*out), seconds(*in)));
    }

    void compareList(const QString& type, const std::vector<ExpectedTrack>& expected, const QString& one) {
        const std::vector<const MediaTrack*> found = output_.tracksOfType(type);
        if (found.size() != expected.size())
            differ(QStringLiteral("%1, expected %2")
                       .arg(plural(found.size(), one + QStringLiteral(" track"),
                                   one + QStringLiteral(" tracks")))
                       .arg(expected.size()));
        const size_t common = std::min(found.size(), expected.size());
        for (size_t i = 0; i < common; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(one).arg(i + 1);
            compareLabels(*found[i], expected[i], name);
            if (type == kAudio)
                compareAudioDuration(*found[i], expected[i], name);
        }
    }

    void compareAudioDuration(const MediaTrack& track, const ExpectedTrack& expected, const QString& name) {
        const std::optional<double> out = durationMs(&track);
        const std::optional<double> in = inputDuration(expected, kAudio);
        if (!out || !in || !expected.delayMs)
            return;
        const double wanted = *in + double(*expected.delayMs);
        if (std::fabs(*out - wanted) > kAudioToleranceMs)
            differ(QStringLiteral("%1 lasts %2, expected %3 (its input with a delay of %4 ms)")
                       .arg(name, seconds(*out), seconds(wanted))
                       .arg(*expected.delayMs));
    }

    void compareChapters() {
        const int found = outputChapterCount(output_);
        if (expected_.videoChapters && found < *expected_.videoChapters)
            differ(QStringLiteral("%1, expected the video's own %2")
                       .arg(plural(found, QStringLiteral("chapter"), QStringLiteral("chapters")))
                       .arg(*expected_.videoChapters));
        if (!expected_.chapterFile)
            return;
        const std::optional<int> asked =
            expected_.inputFactsRead ? expected_.chapterCount : countChapterEntries(*expected_.chapterFile);
        if (!asked) {
            differ(QStringLiteral("the chapter file cannot be read"));
        } else if (*asked == 0) {
            differ(QStringLiteral("the chapter file holds no chapter"));
        } else if (found != *asked) {
            differ(QStringLiteral("%1, expected %2")
                       .arg(plural(found, QStringLiteral("chapter"), QStringLiteral("chapters")))
                       .arg(*asked));
        }
    }

    const OutputExpectation& expected_;
    const MediaReport& output_;
    InputReports& inputs_;
    QStringList differences_;
};

QString summaryOf(const MediaReport& report) {
    const MediaTrack* general = report.general();
    const std::optional<double> duration = durationMs(general);
    return QStringLiteral("%1, %2, %3, %4, %5")
        .arg(plural(report.tracksOfType(kVideo).size(), QStringLiteral("video"), QStringLiteral("video")),
             plural(report.tracksOfType(kAudio).size(), QStringLiteral("audio"), QStringLiteral("audio")),
             plural(report.tracksOfType(kText).size(), QStringLiteral("subtitle"),
                    QStringLiteral("subtitles")),
             plural(outputChapterCount(report), QStringLiteral("chapter"), QStringLiteral("chapters")),
             duration ? formatCheckDuration(*duration) : QStringLiteral("unknown duration"));
}

} // namespace

QStringList OutputCheckResult::logLines() const {
    if (differences.isEmpty())
        return {QStringLiteral("Output checked: ") + summary};
    QStringList lines;
    for (const QString& difference : differences)
        lines.append(QStringLiteral("Output check: ") + difference);
    return lines;
}

OutputCheckResult checkOutput(const OutputExpectation& expected, const MediaInspector& headers,
                              const MediaInspector& thorough) {
    OutputCheckResult result;
    const std::optional<MediaReport> output = headers.inspect(expected.output);
    if (!output) {
        result.differences.append(QStringLiteral("the output cannot be read"));
        return result;
    }
    InputReports inputs(headers, thorough);
    result.differences = Comparison(expected, *output, inputs).run();
    result.summary = summaryOf(*output);
    return result;
}

OutputCheckResult checkOutput(const OutputExpectation& expected) {
    return checkOutput(expected, MediaInfoInspector(MediaInfoInspector::Depth::HeadersOnly),
                       MediaInfoInspector());
}

QFuture<OutputCheckResult> checkOutputInBackground(OutputExpectation expected) {
    return runDetachedForResult([expected = std::move(expected)] { return checkOutput(expected); });
}

QString formatCheckDuration(double milliseconds) {
    const qint64 tenths = std::max<qint64>(0, qint64(milliseconds / 100.0));
    const qint64 totalSeconds = tenths / 10;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(totalSeconds / 3600)
        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

int chapterCountOf(const MediaReport& report) {
    return outputChapterCount(report);
}

std::optional<int> countChapterEntries(const QString& chapterFile) {
    QFile file(chapterFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The muxer reads UTF-8 and UTF-16 with a byte-order mark alike.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    static const QRegularExpression timeLine(QStringLiteral("^[ \\t]*CHAPTER(\\d{1,6})="),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
    QSet<int> numbers;
    for (auto it = timeLine.globalMatch(text); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    return int(numbers.size());
}

} // namespace corvane

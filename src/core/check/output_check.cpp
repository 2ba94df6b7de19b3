/*
 * Checks a finished MP4 output against what its inputs lead one to expect, and sorts what it finds
 * into failures, which keep the file from playing, and differences from the expectation.
 * checkOutput runs three readings at once: an optional demuxer probe, a header-level media report,
 * and this code's own reading of the MP4 index. A demuxer refusal or an unreadable index ends the
 * check as a failure before anything is compared. Otherwise Comparison goes through video, audio,
 * subtitles, chapters and decoder configurations in that order, matching each reported track to
 * its stored track by ID, and OutputCheckResult turns its findings into log lines or one joined
 * text. Timed-text tracks are also read from the file sample by sample to count their cues.
 */
#include "check/output_check.h"
#include "check/cue_count.h"
#include "check/input_facts.h"
#include "check/mp4_layout.h"
#include "language/language_table.h"
#include "util/detached_work.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <future>
#include <map>

namespace corvane {

namespace {

// Track kinds as the media report names them; tracksOfType is asked with these.
const QString kVideo = QStringLiteral("Video");
const QString kAudio = QStringLiteral("Audio");
const QString kText = QStringLiteral("Text");
const QString kMenu = QStringLiteral("Menu");
const QString kUndetermined = QStringLiteral("und");

// MediaInfo allows a little slack on its own durations (whole milliseconds).
constexpr double kRoundingMs = 1.0;
// A fixed allowance for audio, against the output's duration or the input's duration plus its
// delay, before a difference is reported.
constexpr double kAudioToleranceMs = 100.0;

// MP4 files store the terminology form of a language code; the table uses the
// bibliographic one.
QString bibliographicCode(const QString& code) {
    // Lower-cased first, so an upper-case code from either side maps the same way.
    return bibliographicLanguageCode(code.toLower());
}

// An output track's language as a bibliographic ISO 639-2 code; "und" when it has none.
QString trackLanguage(const MediaTrack& track) {
    const std::optional<QString> value = track.value(media_field::kLanguage);
    if (!value || value->isEmpty())
        return kUndetermined;
    // The first three-character rendition is taken as the code; failing that, the value is mapped
    // when it has three characters and returned unchanged when not, so a language name stays as it
    // is.
    for (const QString& form : track.renditions(media_field::kLanguage))
        if (form.size() == 3)
            return bibliographicCode(form);
    return value->size() == 3 ? bibliographicCode(*value) : *value;
}

std::optional<double> durationMs(const MediaTrack* track) {
    if (!track)
        return std::nullopt;
    bool ok = false;
    // A missing or non-numeric duration gives nullopt rather than 0.
    const double ms = track->value(media_field::kDuration).value_or(QString()).toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

QString seconds(double ms) {
    // e.g. 83250 ms gives "83.250 s".
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 3);
}

QString plural(qsizetype count, const QString& one, const QString& many) {
    // e.g. plural(1, "cue", "cues") gives "1 cue" and plural(0, ...) gives "0 cues".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Chapters of the output: the entries of its chapter menu. An MP4 may carry the same
// chapters twice (a chapter track and a Nero list); the fullest menu counts.
int outputChapterCount(const MediaReport& report) {
    // Chapter entries are the menu keys shaped like a timestamp, e.g. "00:05:12.480"; the menu's
    // other keys are not counted.
    static const QRegularExpression entry(QStringLiteral("^\\d+:\\d\\d:\\d\\d\\.\\d+$"));
    int most = 0;
    for (const MediaTrack* menu : report.tracksOfType(kMenu)) {
        int count = 0;
        for (auto it = menu->values.cbegin(); it != menu->values.cend(); ++it)
            if (entry.match(it.key()).hasMatch())
                ++count;
        // The largest menu is taken rather than the sum, so a second copy of the same chapters is
        // not counted twice.
        most = std::max(most, count);
    }
    return most;
}

// What a text track's samples hold, read as a player's timed-text decoder reads them.
struct TextReading {
    int cues = 0;         // samples with text that decode
    int unreadable = 0;   // samples that do not decode
    int zeroDuration = 0; // cues shown for no time
    int cueStarts = 0;    // distinct times a cue starts at
    bool complete = true; // every sample was read
};

// A text track's samples are read one by one; past these a track is a film's worth of
// subtitles many times over, and the rest is left unread to keep the check short.
constexpr quint32 kMostTextSamples = 100000;
// 32 MiB of sample data, checked before each sample is read, so the last sample read may carry the
// total past it.
constexpr qint64 kMostTextBytes = 32LL * 1024 * 1024;

bool validUtf8(QByteArrayView text) {
    // Stateless: nothing is kept between calls, so each sample's text is judged on its own bytes
    // alone.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder converts when its result is taken.
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

// One timed-text sample: a 16-bit length, that many bytes of text (UTF-8, or UTF-16
// after its byte-order mark), then boxes; style records must lie inside the text.
// nullopt when it does not decode, else whether it shows text.
std::optional<bool> decodeTextSample(const QByteArray& sample) {
    if (sample.size() < 2)
        return std::nullopt;
    // A big-endian 16-bit text length, e.g. bytes 00 05 announce 5 bytes of text after them.
    const qsizetype length = qsizetype(uchar(sample[0]) << 8 | uchar(sample[1]));
    if (2 + length > sample.size())
        return std::nullopt;
    const QByteArrayView text(sample.constData() + 2, length);
    // UTF-16 is recognised only by the byte-order mark FE FF; any other text must be valid UTF-8.
    const bool utf16 = length >= 2 && uchar(text[0]) == 0xFE && uchar(text[1]) == 0xFF;
    if (utf16 ? length % 2 != 0 : !validUtf8(text))
        return std::nullopt;
    qsizetype at = 2 + length;
    // The bytes after the text are boxes, each with a 32-bit big-endian size that counts its own
    // 8-byte header; together they must fill the rest of the sample exactly.
    while (at < sample.size()) {
        if (at + 8 > sample.size())
            return std::nullopt;
        const auto u32 = [&](qsizetype i) {
            return quint32(uchar(sample[i])) << 24 | quint32(uchar(sample[i + 1])) << 16 |
                   quint32(uchar(sample[i + 2])) << 8 | quint32(uchar(sample[i + 3]));
        };
        const qint64 size = u32(at);
        // A size below 8 would not move past its own header, and a size of 0 would never advance;
        // a size past the end runs out of the sample.
        if (size < 8 || at + size > sample.size())
            return std::nullopt;
        if (sample.mid(at + 4, 4) == "styl") {
            if (size < 10)
                return std::nullopt;
            // After the box header come a 16-bit count and that many 12-byte style records; e.g. a
            // count of 2 needs a box of at least 10 + 24 = 34 bytes.
            const int count = uchar(sample[at + 8]) << 8 | uchar(sample[at + 9]);
            if (10 + qint64(count) * 12 > size)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const qsizetype record = at + 10 + qsizetype(i) * 12;
                const int first = uchar(sample[record]) << 8 | uchar(sample[record + 1]);
                const int last = uchar(sample[record + 2]) << 8 | uchar(sample[record + 3]);
                // Offsets count characters; a character takes at least one byte.
                if (first > last || last > length)
                    return std::nullopt;
            }
        }
        at += size;
    }
    // Text counts as shown when it has bytes beyond a bare byte-order mark; an empty sample
    // decodes but is a gap between cues, not a cue.
    return length > (utf16 ? 2 : 0);
}

TextReading readTextSamples(const QString& path, const Mp4Track& track) {
    TextReading reading;
    // sampleOffsets is empty when the tables disagree; then nothing is read and the reading is
    // marked incomplete.
    const std::vector<quint64> offsets = track.sampleOffsets();
    const std::vector<qint64> starts = track.presentationTimes();
    QFile file(path);
    if (offsets.empty() || !file.open(QIODevice::ReadOnly)) {
        reading.complete = false;
        return reading;
    }
    std::vector<quint32> durations;
    // Expands the run-length decode deltas into one duration per sample, stopping at sampleCount;
    // a zero delta is a sample shown for no time.
    durations.reserve(track.sampleCount);
    for (const auto& [count, delta] : track.decodeDeltas)
        for (quint32 i = 0; i < count && durations.size() < track.sampleCount; ++i)
            durations.push_back(delta);
    QSet<qint64> cueStarts;
    qint64 bytesRead = 0;
    for (quint32 i = 0; i < track.sampleCount; ++i) {
        // Past either cap the reading is marked incomplete, which later keeps the cue count from
        // being held against the input.
        if (i >= kMostTextSamples || bytesRead > kMostTextBytes) {
            reading.complete = false;
            break;
        }
        const quint32 size = track.sampleSize(i);
        bytesRead += size;
        QByteArray sample;
        // A failed seek or a short read leaves a sample of the wrong size, which counts as
        // unreadable instead of ending the loop.
        if (file.seek(qint64(offsets[i])))
            sample = file.read(size);
        const std::optional<bool> shows =
            sample.size() == qsizetype(size) ? decodeTextSample(sample) : std::nullopt;
        if (!shows) {
            ++reading.unreadable;
        } else if (*shows) {
            ++reading.cues;
            if (i < durations.size() && durations[i] == 0)
                ++reading.zeroDuration;
            // Starts go into a set, so cues that start together count once, e.g. starts 0, 0 and
            // 2000 give 2.
            if (i < starts.size())
                cueStarts.insert(starts[i]);
        }
    }
    reading.cueStarts = int(cueStarts.size());
    return reading;
}

bool isTimedText(const Mp4Track& track) {
    // Only these two sample entries hold samples decodeTextSample reads; other subtitle tracks are
    // not read.
    return track.sampleEntry == "tx3g" || track.sampleEntry == "text";
}

// Compares one output with its expectation, appending findings as each step runs. It holds
// references only, so every constructor argument must outlive it.
class Comparison {
  public:
    Comparison(const OutputExpectation& expected, const MediaReport& output, const Mp4Layout& layout,
               const QString& path)
        : expected_(expected), output_(output), layout_(layout), path_(path) {}

    void run(OutputCheckResult& result) {
        const MediaTrack* general = output_.general();
        if (general && general->value(QStringLiteral("IsTruncated")) == QLatin1String("Yes"))
            differ(QStringLiteral("the file is cut short: it holds less than its headers announce"));
        // Order matters: the video and list comparisons fill names_, which checkDecoderConfigs
        // reads to name tracks.
        compareVideo();
        compareList(kAudio, expected_.audio, QStringLiteral("audio"));
        compareList(kText, expected_.subtitles, QStringLiteral("subtitle"));
        compareChapters();
        checkDecoderConfigs();
        result.failures = failures_;
        result.differences = differences_;
    }

  private:
    void differ(const QString& what) { differences_.append(what); }

    const Mp4Track* layoutTrack(const MediaTrack& track) const {
        // Matched on the report's ID against the index's track IDs; without a match the checks
        // that need the index are skipped for that track.
        const std::optional<int> id = track.id();
        if (!id)
            return nullptr;
        for (const Mp4Track& candidate : layout_.tracks)
            if (candidate.id == quint32(*id))
                return &candidate;
        return nullptr;
    }

    // Every track of the file, whatever the setup asked, must give its decoder what it
    // needs: a player stops at the first that does not.
    void checkDecoderConfigs() {
        for (const Mp4Track& track : layout_.tracks) {
            // Tracks whose sample entry needs no configuration, or one the reader does not know,
            // are passed over.
            if (track.neededConfig.isEmpty())
                continue;
            // A track no comparison named, such as a second video track, is named by its ID, e.g.
            // "track 3".
            const QString name = names_.value(track.id, QStringLiteral("track %1").arg(track.id));
            const QString box = QString::fromLatin1(track.neededConfig);
            // A missing configuration box is told apart from one that is present but unusable;
            // both are failures, not differences.
            if (track.configType.isEmpty())
                failures_.append(
                    QStringLiteral("%1: its decoder configuration (%2) is missing").arg(name, box));
            else if (!decoderConfigUsable(track))
                failures_.append(
                    QStringLiteral("%1: its decoder configuration (%2) is empty").arg(name, box));
        }
    }

    void compareLabels(const MediaTrack& track, const ExpectedTrack& expected, const QString& name) {
        if (!expected.language.isEmpty()) {
            const QString found = trackLanguage(track);
            // The expected code goes through the same mapping as the found one, while the message
            // shows it as the expectation wrote it.
            if (found != bibliographicCode(expected.language))
                differ(QStringLiteral("%1 language is %2, expected %3").arg(name, found, expected.language));
        }
        const QString title = track.value(media_field::kTitle).value_or(QString());
        // Titles must match exactly, so an empty expected title requires the output to have none.
        if (title != expected.title)
            differ(QStringLiteral("%1 title is \"%2\", expected \"%3\"").arg(name, title, expected.title));
    }

    // What every track is held to: its format, its default flag, and samples to play.
    void compareTrack(const MediaTrack& track, const ExpectedTrack& expected, const QString& name,
                      bool media) {
        const Mp4Track* stored = layoutTrack(track);
        if (stored)
            names_.insert(stored->id, name);
        compareLabels(track, expected, name);
        const QString format = track.value(media_field::kFormat).value_or(QString());
        // Format is held to the input only for video and audio, and only when both sides name one.
        if (media && !expected.inputFormat.isEmpty() && !format.isEmpty() && format != expected.inputFormat)
            differ(QStringLiteral("%1 is %2, its input %3").arg(name, format, expected.inputFormat));
        if (!stored)
            return;
        if (stored->sampleCount == 0)
            differ(QStringLiteral("%1 holds no samples").arg(name));
        // The track header's enabled flag stands for the default flag, e.g. an enabled second
        // audio track expected not default is reported.
        if (stored->enabled != expected.isDefault)
            differ(
                expected.isDefault
                    ? QStringLiteral("%1 is not marked as the default track, expected the default").arg(name)
                    : QStringLiteral("%1 is marked as a default track, expected not").arg(name));
    }

    // How long a player shows the output's track: its edits, or its media.
    std::optional<double> presentedMs(const MediaTrack& track) const {
        if (const Mp4Track* stored = layoutTrack(track))
            if (stored->timescale)
                return stored->presentedMs(layout_.movieTimescale);
        return durationMs(&track);
    }

    // How long a player of the input shows the track, counted from its file's start.
    static std::optional<double> inputPresentedMs(const ExpectedTrack& expected) {
        if (!expected.inputDurationMs)
            return std::nullopt;
        // An input that starts late is shown that much later, e.g. a start of 500 and a duration
        // of 60000 give 60500 ms.
        return expected.inputStartMs.value_or(0.0) + *expected.inputDurationMs;
    }

    void compareVideo() {
        const std::vector<const MediaTrack*> videos = output_.tracksOfType(kVideo);
        // Not exactly one video track is a difference; with more than one, the first is still
        // compared.
        if (videos.size() != 1) {
            differ(QStringLiteral("%1, expected 1")
                       .arg(plural(videos.size(), QStringLiteral("video track"),
                                   QStringLiteral("video tracks"))));
            if (videos.empty())
                return;
        }
        const MediaTrack& video = *videos.front();
        compareTrack(video, expected_.video, QStringLiteral("video"), true);
        if (const Mp4Track* stored = layoutTrack(video))
            comparePictures(*stored);

        double fps = expected_.videoFps;
        // Without a rate from the input, the output's reported rate is used; one that does not
        // parse reads as 0 and skips the duration check.
        if (fps <= 0)
            fps = video.value(media_field::kFrameRate).value_or(QString()).toDouble();
        const std::optional<double> out = presentedMs(video);
        const std::optional<double> in = inputPresentedMs(expected_.video);
        // Without a frame rate or an input duration there is nothing to hold it against.
        if (fps <= 0 || !out || !in)
            return;
        const double frameMs = 1000.0 / fps;
        // One frame plus rounding is allowed, e.g. at 25 fps 40 + 1 = 41 ms, so 60030 ms against
        // 60000 passes and 60050 does not.
        if (std::fabs(*out - *in) > frameMs + kRoundingMs)
            differ(QStringLiteral("video lasts %1, its input %2").arg(seconds(*out), seconds(*in)));
    }

    // Every picture is shown once: the times a player shows them at, after the edit
    // list, differ from each other; and there are as many as the input has.
    void comparePictures(const Mp4Track& video) {
        // Compared only when the input's picture count is known.
        if (expected_.video.inputCount && qint64(video.sampleCount) != *expected_.video.inputCount)
            differ(QStringLiteral("video holds %1, its input %2")
                       .arg(plural(video.sampleCount, QStringLiteral("picture"), QStringLiteral("pictures")))
                       .arg(*expected_.video.inputCount));
        std::vector<qint64> times = video.presentationTimes();
        const qint64 start = video.editStart();
        // Pictures timed before the first edit's media start are cut by the edit list and never
        // shown, so they are dropped before shared times are counted.
        times.erase(std::remove_if(times.begin(), times.end(), [start](qint64 t) { return t < start; }),
                    times.end());
        std::sort(times.begin(), times.end());
        // After sorting, unique moves the distinct times to the front; the rest are repeats, e.g.
        // 0, 40, 40, 80 give 3 distinct and 1 repeated.
        const auto shared = std::distance(times.begin(), std::unique(times.begin(), times.end()));
        const qsizetype repeated = qsizetype(times.size()) - qsizetype(shared);
        if (repeated > 0)
            differ(QStringLiteral("video: %1 of %2 pictures are shown at the time of another picture")
                       .arg(repeated)
                       .arg(video.sampleCount));
    }

    void compareList(const QString& type, const std::vector<ExpectedTrack>& expected, const QString& one) {
        const std::vector<const MediaTrack*> found = output_.tracksOfType(type);
        // A count mismatch is reported once; the tracks both sides have are then paired in order,
        // the first found with the first expected.
        if (found.size() != expected.size())
            differ(QStringLiteral("%1, expected %2")
                       .arg(plural(found.size(), one + QStringLiteral(" track"),
                                   one + QStringLiteral(" tracks")))
                       .arg(expected.size()));
        const size_t common = std::min(found.size(), expected.size());
        for (size_t i = 0; i < common; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(one).arg(i + 1);
            // Format is compared only for audio here; subtitles are held to language, title,
            // samples and default flag.
            compareTrack(*found[i], expected[i], name, type == kAudio);
            if (type == kAudio)
                compareAudioDuration(*found[i], expected[i], name);
            else
                compareText(*found[i], expected[i], name);
        }
        // Tracks beyond those asked for still get a name for the decoder check.
        for (size_t i = common; i < found.size(); ++i)
            if (const Mp4Track* stored = layoutTrack(*found[i]))
                names_.insert(stored->id, QStringLiteral("%1 %2").arg(one).arg(i + 1));
    }

    void compareText(const MediaTrack& track, const ExpectedTrack& expected, const QString& name) {
        const Mp4Track* stored = layoutTrack(track);
        if (!stored || !isTimedText(*stored))
            return;
        const TextReading reading = readTextSamples(path_, *stored);
        // Cues and unreadable samples together make the total the message gives; empty samples are
        // left out.
        const int shown = reading.cues + reading.unreadable;
        if (reading.unreadable > 0)
            differ(QStringLiteral("%1: %2 of %3 unreadable")
                       .arg(name)
                       .arg(reading.unreadable)
                       .arg(plural(shown, QStringLiteral("cue"), QStringLiteral("cues"))));
        if (reading.zeroDuration > 0)
            differ(QStringLiteral("%1: %2 shown for no time")
                       .arg(name, plural(reading.zeroDuration, QStringLiteral("cue is"),
                                         QStringLiteral("cues are"))));
        // Overlapping cues are split or joined into samples, but each time a cue of the
        // input starts, a sample with text starts too.
        if (reading.complete && reading.unreadable == 0 && expected.inputCount &&
            reading.cueStarts < *expected.inputCount)
            differ(QStringLiteral("%1 shows %2, its input %3")
                       .arg(name, plural(reading.cueStarts, QStringLiteral("cue"), QStringLiteral("cues")))
                       .arg(*expected.inputCount));
    }

    void compareAudioDuration(const MediaTrack& track, const ExpectedTrack& expected, const QString& name) {
        const std::optional<double> out = presentedMs(track);
        const std::optional<double> in = inputPresentedMs(expected);
        // Checked only when the input's delay is known, since the expected duration is built from
        // it.
        if (!out || !in || !expected.delayMs)
            return;
        // e.g. an input of 60000 ms with a delay of 250 ms expects 60250, so 60300 passes within
        // the 100 ms allowance.
        const double wanted = *in + double(*expected.delayMs);
        if (std::fabs(*out - wanted) > kAudioToleranceMs)
            differ(QStringLiteral("%1 lasts %2, expected %3 (its input with a delay of %4 ms)")
                       .arg(name, seconds(*out), seconds(wanted))
                       .arg(*expected.delayMs));
    }

    void compareChapters() {
        const int found = outputChapterCount(output_);
        // The video's own chapters are a floor: more are allowed, fewer are a difference.
        if (expected_.videoChapters && found < *expected_.videoChapters)
            differ(QStringLiteral("%1, expected the video's own %2")
                       .arg(plural(found, QStringLiteral("chapter"), QStringLiteral("chapters")))
                       .arg(*expected_.videoChapters));
        if (!expected_.chapterFile)
            return;
        const std::optional<int> asked = expected_.chapterCount;
        // With a chapter file its count must be met exactly; a file that cannot be read, or holds
        // no chapter, is itself reported instead.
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
    const Mp4Layout& layout_;
    const QString& path_;
    QHash<quint32, QString> names_; // the output's track IDs as the findings name them
    QStringList failures_;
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
    // When matches() holds, one summary line; otherwise one line per finding, failures before
    // differences.
    if (matches())
        return {QStringLiteral("Output checked: ") + summary};
    QStringList lines;
    for (const QString& finding : failures + differences)
        lines.append(QStringLiteral("Output check: ") + finding);
    return lines;
}

QString OutputCheckResult::findingsText() const {
    return matches() ? summary : (failures + differences).join(QStringLiteral("; "));
}

OutputCheckResult checkOutput(const OutputExpectation& asked, const MediaInspector& headers,
                              const MediaInspector& thorough, const DemuxerProbe& demuxer) {
    OutputCheckResult result;
    // Anything other than a regular file ends the check before any reading starts.
    if (!QFileInfo(asked.output).isFile()) {
        result.differences.append(QStringLiteral("the output cannot be read"));
        return result;
    }
    // The three readings of the output are independent; run side by side, the check
    // waits for the longest (FFmpeg's demuxer on a large index) instead of their sum.
    std::future<std::optional<QString>> opened;
    // The demuxer probe is optional; without one, opened stays invalid and is passed over below.
    if (demuxer)
        opened = std::async(std::launch::async, demuxer, asked.output);
    std::future<std::optional<MediaReport>> report =
        std::async(std::launch::async, [&headers, &asked] { return headers.inspect(asked.output); });
    QString fault;
    // The index is read on this thread while the other two readings run.
    const std::optional<Mp4Layout> layout = readMp4Layout(asked.output, &fault);
    const std::optional<MediaReport> output = report.get();
    // A demuxer refusal outranks every other finding and ends the check with it alone.
    if (opened.valid()) {
        if (const std::optional<QString> refusal = opened.get()) {
            result.failures.append(QStringLiteral("the output cannot be opened by a player: ") + *refusal);
            return result;
        }
    }
    if (!layout) {
        result.failures.append(QStringLiteral("the output cannot be played: ") + fault);
        return result;
    }
    if (!output) {
        result.differences.append(QStringLiteral("the output cannot be read"));
        return result;
    }
    // Input facts are read only when the expectation lacks them, with the thorough inspector.
    const OutputExpectation expected =
        asked.inputFactsRead ? asked : readInputFacts(asked, headers, thorough);
    Comparison(expected, *output, *layout, asked.output).run(result);
    result.summary = summaryOf(*output);
    return result;
}

OutputCheckResult checkOutput(const OutputExpectation& expected, const DemuxerProbe& demuxer) {
    // Headers only for the output's report, a full reading for the inputs' facts.
    return checkOutput(expected, MediaInfoInspector(MediaInfoInspector::Depth::HeadersOnly),
                       MediaInfoInspector(MediaInfoInspector::Depth::Full), demuxer);
}

QFuture<OutputCheckResult> checkOutputInBackground(OutputExpectation expected, DemuxerProbe demuxer) {
    // Expectation and probe are moved into the task, so it owns them and the caller's copies may
    // go away.
    return runDetachedForResult([expected = std::move(expected), demuxer = std::move(demuxer)] {
        return checkOutput(expected, demuxer);
    });
}

QString formatCheckDuration(double milliseconds) {
    // Truncates to tenths of a second and clamps negatives to 0; e.g. 3725480 ms gives 37254
    // tenths, 3725 s, shown as "1:02:05.4".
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
    // A file that reads as XML is counted as XML; any other is taken as a text list.
    if (const std::optional<int> xmlChapters = countXmlChapters(bytes))
        return xmlChapters;
    // The muxer reads UTF-8 and UTF-16 with a byte-order mark alike.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    // Counts lines of the form CHAPTER<number>=, in any case and after blanks; name lines such as
    // CHAPTER01NAME= do not match, since "=" must follow the digits.
    static const QRegularExpression timeLine(QStringLiteral("^[ \\t]*CHAPTER(\\d{1,6})="),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
    QSet<int> numbers;
    // Numbers go into a set, so a repeated CHAPTER01= counts once, and 01 and 1 parse to the same
    // number.
    for (auto it = timeLine.globalMatch(text); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    return int(numbers.size());
}

} // namespace corvane

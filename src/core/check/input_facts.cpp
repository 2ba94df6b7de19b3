#include "check/input_facts.h"
#include "check/cue_count.h"
#include "check/output_check.h"
#include "util/detached_work.h"

#include <QFileInfo>
#include <algorithm>
#include <map>

namespace corvane {

namespace {

constexpr qint64 kFullReadLimit = 64LL * 1024 * 1024;
const QString kFrameCount = QStringLiteral("FrameCount");

double delayOf(const MediaTrack& track) {
    return track.value(media_field::kDelay).value_or(QString()).toDouble();
}

// When a player of the input shows the track's first sample. A transport stream's
// clock starts anywhere: its tracks are timed from the earliest one, as the muxer
// moves them.
double startOf(const MediaReport& report, const MediaTrack& track, const QString& container) {
    static const QStringList kClocked = {QStringLiteral("MPEG-TS"), QStringLiteral("BDAV"),
                                         QStringLiteral("MPEG-PS")};
    if (!kClocked.contains(container))
        return delayOf(track);
    double earliest = delayOf(track);
    for (const MediaTrack& other : report.tracks)
        if (other.type != QLatin1String("General") && other.type != QLatin1String("Menu") &&
            other.value(media_field::kDelay))
            earliest = std::min(earliest, delayOf(other));
    return delayOf(track) - earliest;
}

std::optional<double> durationOf(const MediaTrack* track) {
    if (!track)
        return std::nullopt;
    bool ok = false;
    const double ms = track->value(media_field::kDuration).value_or(QString()).toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

// Each input read once, at the depth it needs.
class Reader {
  public:
    Reader(const MediaInspector& headers, const MediaInspector& full) : headers_(headers), full_(full) {}

    // fps: the frame rate the job gives a raw video stream (0: none). A raw stream's
    // duration is its frame count at that rate: the rate MediaInfo reads from a stream
    // that states none, or states it oddly, is a guess.
    void fill(ExpectedTrack& expected, const QString& type, double fps = 0) {
        const std::optional<MediaReport>& report = reportOf(expected.input);
        if (!report)
            return;
        const MediaTrack* track = findExpectedTrack(*report, expected, type);
        expected.inputDurationMs = durationOf(track);
        const MediaTrack* general = report->general();
        const QString container =
            general ? general->value(media_field::kFormat).value_or(QString()) : QString();
        const bool raw = general && !headersStateDurations(container);
        if (!track)
            return;
        expected.inputFormat = track->value(media_field::kFormat).value_or(QString());
        bool counted = false;
        const qint64 frames = track->value(kFrameCount).value_or(QString()).toLongLong(&counted);
        if (raw && fps > 0 && counted && frames > 0)
            expected.inputDurationMs = double(frames) * 1000.0 / fps;
        // Only a count the file states, or a raw stream read whole, is a count of pictures;
        // MediaInfo estimates others from the duration.
        if (type == QLatin1String("Video") && counted && frames > 0 &&
            (raw || container == QLatin1String("MPEG-4")))
            expected.inputCount = frames;
        // A negative start is material before 0 that players skip (an encoder's priming
        // samples), which the duration already leaves out.
        expected.inputStartMs = raw ? 0.0 : std::max(0.0, startOf(*report, *track, container));
    }

    // Cue starts of a subtitle: a subtitle file's own, or the count of a container's
    // track that the container states (MediaInfo gives it where the file says it).
    void fillSubtitle(ExpectedTrack& expected) {
        if (std::optional<int> cues = countCueStarts(expected.input)) {
            expected.inputCount = *cues;
            return;
        }
        const std::optional<MediaReport>& report = reportOf(expected.input);
        if (!report)
            return;
        const MediaTrack* track = findExpectedTrack(*report, expected, QStringLiteral("Text"));
        if (!track)
            return;
        bool counted = false;
        const qint64 count =
            track->value(QStringLiteral("ElementCount")).value_or(QString()).toLongLong(&counted);
        if (counted && count > 0)
            expected.inputCount = count;
    }

  private:
    const std::optional<MediaReport>& reportOf(const QString& input) {
        auto it = reports_.find(input);
        if (it != reports_.end())
            return it->second;
        std::optional<MediaReport> report = headers_.inspect(input);
        const MediaTrack* general = report ? report->general() : nullptr;
        const QString format = general ? general->value(media_field::kFormat).value_or(QString()) : QString();
        // Reading a raw stream whole costs a pass over the file beside the muxer's own;
        // past kFullReadLimit the track keeps no duration (the muxer itself fails an
        // input that ends early), so a large raw stream never gets a false warning.
        if (report && !headersStateDurations(format)) {
            if (QFileInfo(input).size() <= kFullReadLimit)
                report = full_.inspect(input);
            else
                report.reset();
        }
        return reports_.emplace(input, std::move(report)).first->second;
    }

    const MediaInspector& headers_;
    const MediaInspector& full_;
    std::map<QString, std::optional<MediaReport>> reports_;
};

} // namespace

const MediaTrack* findExpectedTrack(const MediaReport& report, const ExpectedTrack& expected,
                                    const QString& type) {
    const std::vector<const MediaTrack*> tracks = report.tracksOfType(type);
    if (!expected.trackId)
        return tracks.empty() ? nullptr : tracks.front();
    for (const MediaTrack* candidate : tracks)
        if (candidate->id() == expected.trackId)
            return candidate;
    return tracks.size() == 1 ? tracks.front() : nullptr;
}

bool headersStateDurations(const QString& generalFormat) {
    static const QStringList kContainers = {QStringLiteral("MPEG-4"),   QStringLiteral("QuickTime"),
                                            QStringLiteral("Matroska"), QStringLiteral("WebM"),
                                            QStringLiteral("AVI"),      QStringLiteral("Ogg"),
                                            QStringLiteral("Wave"),     QStringLiteral("FLAC")};
    return kContainers.contains(generalFormat);
}

OutputExpectation readInputFacts(OutputExpectation expected, const MediaInspector& headers,
                                 const MediaInspector& full) {
    Reader reader(headers, full);
    reader.fill(expected.video, QStringLiteral("Video"), expected.videoFps);
    for (ExpectedTrack& audio : expected.audio)
        reader.fill(audio, QStringLiteral("Audio"));
    for (ExpectedTrack& subtitle : expected.subtitles)
        reader.fillSubtitle(subtitle);
    if (expected.chapterFile)
        expected.chapterCount = countChapterEntries(*expected.chapterFile);
    expected.inputFactsRead = true;
    return expected;
}

OutputExpectation readInputFacts(OutputExpectation expected) {
    return readInputFacts(std::move(expected), MediaInfoInspector(MediaInfoInspector::Depth::HeadersOnly),
                          MediaInfoInspector(MediaInfoInspector::Depth::Full));
}

QFuture<OutputExpectation> readInputFactsInBackground(OutputExpectation expected) {
    return runDetachedForResult([expected = std::move(expected)] { return readInputFacts(expected); });
}

} // namespace corvane

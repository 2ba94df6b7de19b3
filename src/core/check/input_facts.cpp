#include "check/input_facts.h"
#include "check/output_check.h"
#include "util/detached_work.h"

#include <QFileInfo>
#include <map>

namespace corvane {

namespace {

constexpr qint64 kFullReadLimit = 64LL * 1024 * 1024;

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
        const bool raw =
            general && !headersStateDurations(general->value(media_field::kFormat).value_or(QString()));
        bool counted = false;
        const qint64 frames =
            track ? track->value(QStringLiteral("FrameCount")).value_or(QString()).toLongLong(&counted) : 0;
        if (raw && fps > 0 && counted && frames > 0)
            expected.inputDurationMs = double(frames) * 1000.0 / fps;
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

#pragma once

#include "check/output_expectation.h"
#include "media/media_report.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

// What reading a finished output back found.
struct OutputCheckResult {
    // Why a player cannot play the output ("video: its decoder configuration (avcC) is
    // missing"): the job failed. Empty for a playable output.
    QStringList failures;
    QStringList differences; // each "what differs", in track order; empty when all matches
    QString summary;         // "1 video, 1 audio, 1 subtitle, 12 chapters, 1:30:02.3"

    bool playable() const { return failures.isEmpty(); }
    bool matches() const { return failures.isEmpty() && differences.isEmpty(); }
    // The log lines: "Output checked: <summary>", or one "Output check: <finding>" for
    // each failure, then each difference.
    QStringList logLines() const;
    // The findings in one line, for a notification or a queue's summary.
    QString findingsText() const;
};

// Opens a file as a player's demuxer would: the reason it cannot, or nullopt. Given by
// a layer that may link a demuxer library; the check runs without one when none is.
using DemuxerProbe = std::function<std::optional<QString>(const QString& path)>;

// Reads the output back as a player would and compares it with what was asked and with
// the inputs: whether it opens and each track has what its decoder needs (failures),
// then track counts, kinds, formats, languages, titles, default flags, samples, text
// samples that decode, pictures shown once each, cue and picture counts, durations as
// played and chapters (differences). Inputs not read when the job started are read
// now, with `headers`, or `thorough` for a raw stream.
OutputCheckResult checkOutput(const OutputExpectation& expected, const MediaInspector& headers,
                              const MediaInspector& thorough, const DemuxerProbe& demuxer = {});
// The same with MediaInfo: headers only, then its full depth for raw inputs.
OutputCheckResult checkOutput(const OutputExpectation& expected, const DemuxerProbe& demuxer = {});

// The same with MediaInfo on a thread of its own, so a window waiting for it stays
// responsive. The task owns everything it reads.
QFuture<OutputCheckResult> checkOutputInBackground(OutputExpectation expected, DemuxerProbe demuxer = {});

// "H:MM:SS.d", tenths rounded down: 5402300 ms gives "1:30:02.3".
QString formatCheckDuration(double milliseconds);

// Chapters a file's report shows: the entries of its fullest chapter menu.
int chapterCountOf(const MediaReport& report);

// Chapters a chapter file holds: an OGG chapter text's "CHAPTERnn=" lines, or a Matroska
// XML file's chapters as a player shows them. nullopt when it cannot be read.
std::optional<int> countChapterEntries(const QString& chapterFile);

} // namespace corvane

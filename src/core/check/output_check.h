#pragma once

#include "check/output_expectation.h"
#include "media/media_report.h"

#include <QFuture>
#include <QString>
#include <QStringList>

namespace corvane {

// What reading a finished output back found.
struct OutputCheckResult {
    QStringList differences; // each "what differs", in track order; empty when all matches
    QString summary;         // "1 video, 1 audio, 1 subtitle, 12 chapters, 1:30:02.3"

    bool matches() const { return differences.isEmpty(); }
    // The log lines: "Output checked: <summary>" or one "Output check: <difference>" each.
    QStringList logLines() const;
};

// Reads the output and the inputs it was made from and compares them with what was
// asked: track counts and kinds, languages, titles, chapters and durations. Everything
// is read with `headers`; an input whose track has no duration there (a raw stream) is
// read again with `thorough`.
OutputCheckResult checkOutput(const OutputExpectation& expected, const MediaInspector& headers,
                              const MediaInspector& thorough);
// The same with MediaInfo: headers only, then its usual depth for raw inputs.
OutputCheckResult checkOutput(const OutputExpectation& expected);

// The same with MediaInfo on a pooled thread, so a window waiting for it stays
// responsive. The task owns everything it reads.
QFuture<OutputCheckResult> checkOutputInBackground(OutputExpectation expected);

// "H:MM:SS.d", tenths rounded down: 5402300 ms gives "1:30:02.3".
QString formatCheckDuration(double milliseconds);

// Chapters a file's report shows: the entries of its fullest chapter menu.
int chapterCountOf(const MediaReport& report);

// Chapters an OGG chapter text holds: its "CHAPTERnn=" lines. nullopt when it cannot be read.
std::optional<int> countChapterEntries(const QString& chapterFile);

} // namespace corvane

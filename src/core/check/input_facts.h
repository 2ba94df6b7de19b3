#pragma once

#include "check/output_expectation.h"
#include "media/media_report.h"

#include <QFuture>

namespace corvane {

// What the inputs hold as a job starts: each track's duration, start, format and count of
// pictures or cue starts, and the chapter count, so the check of the finished output
// compares with the inputs as the muxer found them
// (an input that shrinks or grows meanwhile is then caught). A container's headers give
// durations cheaply; a raw stream's quick read only guesses from its first frames, so a
// raw stream is read whole (`full`).
OutputExpectation readInputFacts(OutputExpectation expected, const MediaInspector& headers,
                                 const MediaInspector& full);
// The same with MediaInfo.
OutputExpectation readInputFacts(OutputExpectation expected);
// The same on a pooled thread: the window that starts a job never waits for it.
QFuture<OutputExpectation> readInputFactsInBackground(OutputExpectation expected);

// The track of `type` a job took from an input: the one with the expected ID, else the
// only track of that type; without an ID, the first of its type.
const MediaTrack* findExpectedTrack(const MediaReport& report, const ExpectedTrack& expected,
                                    const QString& type);

// True for a MediaInfo container format whose headers state its tracks' durations.
bool headersStateDurations(const QString& generalFormat);

} // namespace corvane

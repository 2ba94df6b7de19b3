#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// One track a job asked for: where it comes from and what it should carry.
struct ExpectedTrack {
    QString input;                 // the input file
    std::optional<int> trackId;    // the track's ID in the input; nullopt: its first track of the kind
    QString language;              // ISO 639-2 code the command gave; empty when it gave none
    QString title;                 // the title text, trimmed; empty for no title
    std::optional<qint64> delayMs; // audio only; nullopt when the delay text is no number
    // Whether players are to pick the track first of its kind (the track is enabled).
    bool isDefault = true;
    // Read when the job started (readInputFacts): the input track's duration, when a
    // player shows its first sample (its start offset, counted from the file's start as a
    // player of that file counts it), its format as MediaInfo names it ("AVC", "AC-3"),
    // and its count of pictures (video) or of cue start times (subtitles).
    std::optional<double> inputDurationMs;
    std::optional<double> inputStartMs;
    QString inputFormat;
    std::optional<qint64> inputCount;
};

// What a finished job's output should hold, taken from the job's own copy of its
// setup. Independent of the window's model so the check can be fed from any form of it.
struct OutputExpectation {
    QString output;
    ExpectedTrack video;
    double videoFps = 0; // frames per second the command gave; 0 when unknown
    std::vector<ExpectedTrack> audio;
    std::vector<ExpectedTrack> subtitles;
    std::optional<QString> chapterFile;
    // Set once the inputs were read before the job ran: the check then holds the output
    // against what they held then, not against what they hold when it has ended.
    bool inputFactsRead = false;
    std::optional<int> chapterCount; // entries of the chapter file, when it could be read
    // The chapters the video itself carries when they were to be imported with it:
    // the output must hold at least these, whether or not the import reached the
    // chapter input.
    std::optional<int> videoChapters;
};

} // namespace corvane

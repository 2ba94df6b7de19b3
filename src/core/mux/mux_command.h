#pragma once

#include "mux/mux_setup.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

enum class CommandPartKind { Video, Audio, Subtitle, Chapter };

// A part of the command that could not be formed: its kind and, for audio and
// subtitles, the number of its tab (from 1).
struct CommandFailure {
    CommandFailure(CommandPartKind kind, int track = 1) : kind(kind), track(track) {}
    CommandPartKind kind;
    int track;
    bool operator==(const CommandFailure& other) const { return kind == other.kind && track == other.track; }
};
// "video", "audio #1", "audio #2", ..., "subtitle", "subtitle #2", ..., "chapter".
QString failureName(const CommandFailure& failure);

// One part of the command in both forms: the view text (" -add \"PATH#SEL:opts\"")
// and the arguments that run it ("-add", "PATH#SEL:opts"). Empty when the input is absent.
struct CommandPart {
    QString view;
    QStringList arguments;
};

// Each part formed on its own; nullopt when it cannot be formed. The ":fps=" option is
// given when the rate is known and left out for a container's video without one; a raw
// stream without a rate cannot be formed. trackId is the ID the
// track gets in the output; a disabled track is one players do not pick first (":disable"),
// written only where its kind has several tracks, one of them the default.
std::optional<QString> fpsOption(const MuxSetup& setup);
std::optional<CommandPart> videoPart(const MuxSetup& setup);
std::optional<CommandPart> audioPart(const AudioTrackSetup& track, int trackId, bool disabled = false);
std::optional<CommandPart> subtitlePart(const SubtitleTrackSetup& track, int trackId, bool disabled = false);
std::optional<CommandPart> chapterPart(const MuxSetup& setup);

// The whole mux command. Both forms come from the same argument values, so what is
// shown is what runs: the view form is those values with each "-add" value and the
// output between double quotes. Only a path that itself holds a double quote cannot be
// read back from the view form; the argument vector still carries it exactly, and no
// shell ever parses either form.
struct MuxCommand {
    std::vector<CommandFailure> failures; // in the order the parts are formed
    // The fields below are filled only when every part was formed (ok()).
    QString viewForm;      // tool path as stored, parts, " -new ", the quoted output
    QString program;       // tool path with its double quotes removed
    QStringList arguments; // "-add", ..., "-new", output path

    bool ok() const { return failures.empty(); }
    // The view form inside one more pair of double quotes.
    QString runForm() const;

    // toolPath is the MP4Box path as the configuration stores it, quotes included.
    static MuxCommand form(const QString& toolPath, const MuxSetup& setup);
};

// Stages the tool reports for this setup: 2, +1 per audio file, +1 per subtitle file.
int totalProgressSegments(const MuxSetup& setup);

// What each of those stages costs, in the order the tool reports them (the video, each
// audio and subtitle input, the writing), as the bytes it reads and writes: an import
// reads its whole file only where it must look through it (a raw video stream, an AVI,
// a subtitle), else it opens the file in no time; the writing reads every input file and
// writes as much. sizeOf gives a file's size in bytes (0 when unknown).
std::vector<double> progressStageWeights(const MuxSetup& setup,
                                         const std::function<qint64(const QString&)>& sizeOf);
// The same with the sizes of the files on disk.
std::vector<double> progressStageWeights(const MuxSetup& setup);

} // namespace corvane

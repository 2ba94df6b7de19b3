#pragma once

#include "media/media_report.h"
#include "mux/input_kinds.h"
#include "mux/mux_setup.h"
#include "queue/season_matcher.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// Reads the files of a drop for sorting, each at most once however often the sorting
// asks. Text under a media name (a subtitle saved as ".mp4") is never handed to the
// reader (MediaInfo would parse all of it): it reads as unreadable, and is known as text,
// which no frame takes as a video.
class DropReader {
  public:
    using Read = std::function<std::optional<MediaReport>(const QString& path)>;
    explicit DropReader(Read read) : read_(std::move(read)) {}

    std::optional<MediaReport> operator()(const QString& path);
    bool isText(const QString& path) const { return text_.contains(path); }
    // A video the drop gives, text under a video's name excepted.
    bool isVideo(const QString& path);

  private:
    Read read_;
    QHash<QString, std::optional<MediaReport>> reports_;
    QSet<QString> text_;
};

// What a drop of several files becomes.
struct SortedDrop {
    DropPlan plan;
    bool season = false; // two videos or more: each becomes a job of its own
    QStringList kept;    // the files of the drop, less those left out
    QStringList leftOut; // files whose reading the user gave up: no frame gets them
};

// Reads every file that needs it first, in the drop's order, then sorts. leftOut is
// read after that reading: the reader fills it with the files it gave up on.
SortedDrop sortDrop(const QStringList& paths, DropReader& reader, const QStringList& leftOut);

// The videos of a batch ("Add Videos"), in the order of their names as people count
// them ("E2" before "E10"), whatever order they came in, each with the files beside it
// that belong to it; a video of the batch is never another one's audio (an .mp4 beside
// an .mp4). The program's own outputs (isProgramOutput, with knownOutputs) are neither
// videos of the batch nor files beside one.
std::vector<VideoSidecars> seasonVideos(const QStringList& paths, DropReader& reader,
                                        const QStringList& knownOutputs = {});

// The question asked before videos of a batch are queued when some of them have no
// track but their video and the main window holds files: whether those take the main
// window's. nullopt when there is nothing to ask. No is the safe answer: a season
// whose episodes share one film's audio is seldom what anyone wants.
std::optional<QString> sharedFilesQuestion(const MuxSetup& base, const std::vector<MuxSetup>& jobs);

// The files beside the video that the user is offered to add with it: those whose names
// belong to it and that no track holds yet nor the drop gives (given). None once the
// video is no longer the setup's (it was refused or replaced). Lists the video's folder.
// The program's own outputs are never offered (isProgramOutput, with knownOutputs).
std::vector<Sidecar> companionsOffered(const MuxSetup& setup, const QString& video, const QStringList& given,
                                       const QStringList& knownOutputs = {});

} // namespace corvane

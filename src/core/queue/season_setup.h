#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"
#include "queue/season_matcher.h"

#include <QStringList>

namespace corvane {

// The endings each kind of companion file may have: the lists the frames accept.
SidecarKinds frameSidecarKinds();

// One video of a season made into a mux of its own.
struct SeasonJob {
    MuxSetup setup;
    // What could not be taken, each a sentence naming the file ("Show.ac3 holds no
    // audio track."); the job goes on without it.
    QStringList notes;
};

// The mux of one video: the options of `base` (the main window's languages, titles,
// delays, Dolby Vision profile and number of tabs), the video and the files matched
// beside it, the default output beside the video. A language the file name gives wins
// over the one the tab has; without one, the audio file's own language is taken when
// it has one. The files of `base` are used only for a video with no match at all, and
// only when useBaseFiles says so. Reads the files with `media` (MediaInfo): call it off
// the window's thread.
SeasonJob seasonJob(const MuxSetup& base, const VideoSidecars& match, bool useBaseFiles,
                    const MediaInspector& media);

} // namespace corvane

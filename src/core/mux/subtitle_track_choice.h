#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace corvane {

// What a container file (MKV, WebM, MOV, MPEG-TS) offers as subtitles, from its
// MediaInfo report. Text tracks (SRT, ASS/SSA, WebVTT, MP4 timed text) can be taken;
// subtitles stored as pictures (PGS, DVB, VobSub) cannot become MP4 text.
struct SubtitleTrackCheck {
    std::vector<TrackChoice> choices; // the text tracks with an ID, in the file's order
    QStringList imageFormats;         // the formats of the picture tracks left out
    // The message that refuses a file without a text track; empty when it has one.
    QString refusal(const QString& fileName) const;
};

// Whether a subtitle input is a container whose tracks are chosen (by extension, in
// either case); subtitle files hold one track.
bool isSubtitleContainer(const QString& path);

SubtitleTrackCheck checkSubtitleTracks(const MediaReport& report);

} // namespace corvane

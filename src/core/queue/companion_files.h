#pragma once

#include "queue/season_matcher.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// The audio and subtitle files beside a video that opening the video offers to add:
// its sidecars of those two kinds (audio first, then subtitles, by name), without the
// files already given (held: paths, in any spelling of the same file) and without files
// of a video ending (another cut of the same video is no companion).
std::vector<Sidecar> companionFilesToOffer(const VideoSidecars& found, const QStringList& held);

// The one question that offers them: "Also add: Show.en.srt (English), Show.fr.srt
// (French)?"; a file whose name gives no language is named alone; a cover picture is
// named last, "(cover)".
QString companionQuestion(const std::vector<Sidecar>& offered, const std::optional<QString>& cover = {});

// The cover picture among the names of the files in a video's folder, as media
// libraries look for it: "<stem>.jpg" (or .jpeg, .png) first, then "cover", then
// "folder", each in any case. The path beside the video, or nullopt.
std::optional<QString> coverAmong(const QString& videoPath, const QStringList& fileNames);
// The same, the folder read from disk.
std::optional<QString> coverBeside(const QString& videoPath);

} // namespace corvane

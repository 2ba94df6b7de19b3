#pragma once

#include <QString>

namespace corvane {

// The text file an automatic chapter import of a video writes: the video's path with
// its last extension replaced by ".txt".
QString chapterImportTarget(const QString& videoPath);

// Where an automatic import writes the chapters of a video.
struct ChapterImportPlace {
    QString target;          // chapterImportTarget(), or the same name in the fallback folder
    bool besideVideo = true; // false: the video's folder takes no new file
    QString failure;         // why there is no place at all (target then empty)
};

// Beside the video when a file of that name can be made there; otherwise (a read-only
// folder, a name that ".txt" makes too long) in fallbackFolder (made when missing),
// under the video's name with ".txt", cut to fit, so that the video still gets its
// chapters.
ChapterImportPlace chapterImportPlace(const QString& videoPath, const QString& fallbackFolder);

// A short name in target's folder that no file has yet, for the dump to write to first;
// its length does not grow with target's.
QString chapterImportScratchPath(const QString& target);

// Puts a finished dump (scratch) in place and returns where it now is; empty when
// it could not be placed (scratch is then removed). A file already at target is
// never replaced: when it holds the same chapters it is used as it is; when it holds
// something else (a user's own notes, say) the dump goes to the first free
// "<name>.chapters.txt", "<name>.chapters-2.txt", ... beside it.
QString placeImportedChapters(const QString& scratch, const QString& target);

} // namespace corvane

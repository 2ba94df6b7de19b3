#pragma once

#include <QString>

namespace corvane {

// The text file an automatic chapter import of a video writes: the video's path with
// its last extension replaced by ".txt".
QString chapterImportTarget(const QString& videoPath);

// A name beside target that no file has yet, for the dump to write to first.
QString chapterImportScratchPath(const QString& target);

// Puts a finished dump (scratch) in place and returns where it now is; empty when
// it could not be placed (scratch is then removed). A file already at target is
// never replaced: when it holds the same chapters it is used as it is; when it holds
// something else (a user's own notes, say) the dump goes to the first free
// "<name>.chapters.txt", "<name>.chapters-2.txt", ... beside it.
QString placeImportedChapters(const QString& scratch, const QString& target);

} // namespace corvane

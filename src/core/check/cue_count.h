#pragma once

#include <QString>
#include <optional>

namespace corvane {

// The distinct times at which a subtitle file starts showing a cue that lasts: what an
// MP4 text track made from it must start a shown sample at, however its overlapping
// cues were split or joined. SubRip, WebVTT, ASS/SSA and MicroDVD files; nullopt for
// another form or a file that cannot be read. Cues whose times a player cannot read,
// or that end where they start, are not counted: players skip them.
std::optional<int> countCueStarts(const QString& subtitleFile);

// The chapters a Matroska XML chapter file gives a player: the top-level chapters of
// its first edition, hidden and disabled ones left out. nullopt when it is no such XML.
std::optional<int> countXmlChapters(const QByteArray& bytes);

} // namespace corvane

#pragma once

#include "mux/library_tags.h"

#include <QString>
#include <optional>

namespace corvane {

// What a file's name says of the episode it holds, as media libraries read such names:
// "Show.Name.S01E02.1080p.mkv", "Show Name - s1e2.mp4", "Show_Name_1x02.avi".
struct EpisodeName {
    QString show; // empty when the name starts with the numbers
    int season = 0;
    int episode = 0;
};

// nullopt when the name holds no season and episode numbers.
std::optional<EpisodeName> episodeFromName(const QString& fileName);

// The tags of a season batch's episode: the season and the episode from the name; the
// show the tags name (a preset's), else the name's, else the folder's (the folder above
// a "Season N" folder). Tags the name says nothing about stay as they are.
LibraryTags withEpisodeTags(LibraryTags tags, const QString& videoPath);

} // namespace corvane

#pragma once

// The tags "-itags" takes, "name=VALUE:name=VALUE...", as one list: the muxer's parser
// and its help read it, and so can anything that forms such an argument (a value
// holding ":name=" of one of these would be cut there). Names count in either case;
// each tag has the name MP4Box writes and the other names it also answers to. Plain
// C++ with no dependencies, so code outside the muxer can include it.

#include <cstddef>

namespace mp4mux {

enum class ItemTag { Title, Show, Season, Episode, Created, Genre, Description, Cover, MediaKind };

struct ItemTagKey {
    const char* name; // as written before "="
    ItemTag tag;
    const char* help; // one line of the help; empty for another name of a tag above
};

inline constexpr ItemTagKey kItemTagKeys[] = {
    {"name", ItemTag::Title, "title (\u00a9nam)"},
    {"show", ItemTag::Show, "TV show (tvsh)"},
    {"season", ItemTag::Season, "TV season number (tvsn)"},
    {"episode", ItemTag::Episode, "TV episode number (tves)"},
    {"created", ItemTag::Created, "release date or year (\u00a9day)"},
    {"genre", ItemTag::Genre, "genre (\u00a9gen)"},
    {"sdesc", ItemTag::Description, "description (desc)"},
    {"cover", ItemTag::Cover, "cover picture file, JPEG or PNG (covr)"},
    {"media", ItemTag::MediaKind, "media kind (stik): 9 film, 10 TV show"},
    {"title", ItemTag::Title, ""},
    {"tvshow", ItemTag::Show, ""},
    {"tvseason", ItemTag::Season, ""},
    {"tvepisode", ItemTag::Episode, ""},
    {"releasedate", ItemTag::Created, ""},
    {"description", ItemTag::Description, ""},
    {"desc", ItemTag::Description, ""},
    {"artwork", ItemTag::Cover, ""},
    {"mediatype", ItemTag::MediaKind, ""},
};

inline constexpr std::size_t kItemTagKeyCount = sizeof(kItemTagKeys) / sizeof(kItemTagKeys[0]);

// The media kinds of "media=" that libraries sort by.
inline constexpr int kMediaKindFilm = 9;
inline constexpr int kMediaKindTvShow = 10;

} // namespace mp4mux

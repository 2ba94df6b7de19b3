#pragma once

#include <QString>
#include <optional>

namespace corvane {

// What a media library (Plex, Apple TV, Infuse, Kodi, iTunes) lists a file by: the
// file's iTunes-style tags and its cover. Empty texts and absent numbers are not
// written.
struct LibraryTags {
    QString title;
    QString show;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> year;
    QString genre;
    QString description;
    std::optional<QString> cover; // a JPEG or PNG file, as the user gave it

    bool empty() const;
    // Tagged as a TV show when it names a show, season or episode; as a film otherwise.
    bool tvShow() const;

    bool operator==(const LibraryTags& other) const;
    bool operator!=(const LibraryTags& other) const { return !(*this == other); }
};

// The highest season, episode and year the fields take.
inline constexpr int kMaxTagNumber = 9999;

// Why a tag text cannot be taken as it stands, or nullopt when it can. The muxer reads
// a tag's value up to the next ":name=" of a tag it knows (in any case), so a text
// holding one would end early and turn its rest into another tag.
std::optional<QString> tagRefusal(const QString& text);

// The MP4Box "-itags" value of the tags: "name=...:show=...:season=1:...:media=10";
// empty when there is nothing to write.
QString itagsValue(const LibraryTags& tags);

} // namespace corvane

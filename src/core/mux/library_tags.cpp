/*
 * Checks and writes the library tags a setup carries. empty and tvShow summarize the fields.
 * tagRefusal rejects text that holds a ":name=" of any key in the muxer's tag table. itagsValue
 * joins the set fields into one colon-separated "-itags" value that ends with the media kind.
 */
#include "mux/library_tags.h"

#include "common/item_tag_keys.h"

#include <QStringList>

namespace corvane {

bool LibraryTags::empty() const {
    // Numbers count as set whenever they are present, zero included.
    return title.isEmpty() && show.isEmpty() && !season && !episode && !year && genre.isEmpty() &&
           description.isEmpty() && !cover;
}

bool LibraryTags::tvShow() const {
    // A present season 0 already makes it a TV show; a title alone leaves it a film.
    return !show.isEmpty() || season || episode;
}

bool LibraryTags::operator==(const LibraryTags& other) const {
    return title == other.title && show == other.show && season == other.season && episode == other.episode &&
           year == other.year && genre == other.genre && description == other.description &&
           cover == other.cover;
}

std::optional<QString> tagRefusal(const QString& text) {
    for (const mp4mux::ItemTagKey& key : mp4mux::kItemTagKeys) {
        const QString form = QLatin1Char(':') + QString::fromLatin1(key.name) + QLatin1Char('=');
        // The search ignores case, so ":NAME=" is refused like ":name="; mid quotes the text's own
        // casing in the message.
        const qsizetype at = text.indexOf(form, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return QStringLiteral("A tag cannot contain \"%1\": MP4Box would read the rest as another tag.")
                .arg(text.mid(at, form.size()));
    }
    return std::nullopt;
}

QString itagsValue(const LibraryTags& tags) {
    if (tags.empty())
        return {};
    QStringList parts;
    const auto text = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            parts << QString::fromLatin1(name) + QLatin1Char('=') + value;
    };
    const auto number = [&](const char* name, const std::optional<int>& value) {
        if (value)
            parts << QString::fromLatin1(name) + QLatin1Char('=') + QString::number(*value);
    };
    text("name", tags.title);
    text("show", tags.show);
    number("season", tags.season);
    number("episode", tags.episode);
    number("created", tags.year);
    text("genre", tags.genre);
    text("sdesc", tags.description);
    if (tags.cover)
        text("cover", *tags.cover);
    // media is always appended, so the result is empty only through the empty() check. For
    // example, title "X" with season 1 gives "name=X:season=1:media=" followed by the TV show
    // kind.
    parts
        << QStringLiteral("media=%1").arg(tags.tvShow() ? mp4mux::kMediaKindTvShow : mp4mux::kMediaKindFilm);
    return parts.join(QLatin1Char(':'));
}

} // namespace corvane

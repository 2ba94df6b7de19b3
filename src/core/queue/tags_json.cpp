/*
 * Turns a LibraryTags into a JSON object and back, using one set of key names for both directions
 * so that a saved object reads back into the same tags. Writing leaves out empty texts and unset
 * numbers. Reading checks the keys in a fixed order, stops at the first bad value with its reason
 * in why, and only writes to out once every key has passed.
 */
#include "queue/tags_json.h"

namespace corvane {

namespace {
// Both tagsToJson and tagsFromJson use these keys, so renaming one changes the saved format in
// both directions.
const QString kTagTitle = QStringLiteral("title");
const QString kTagShow = QStringLiteral("show");
const QString kTagSeason = QStringLiteral("season");
const QString kTagEpisode = QStringLiteral("episode");
const QString kTagYear = QStringLiteral("year");
const QString kTagGenre = QStringLiteral("genre");
const QString kTagDescription = QStringLiteral("description");
const QString kTagCover = QStringLiteral("cover");
} // namespace

QJsonObject tagsToJson(const LibraryTags& tags) {
    QJsonObject object;
    const auto text = [&](const QString& key, const QString& value) {
        if (!value.isEmpty())
            object.insert(key, value);
    };
    const auto number = [&](const QString& key, const std::optional<int>& value) {
        if (value)
            object.insert(key, *value);
    };
    text(kTagTitle, tags.title);
    text(kTagShow, tags.show);
    number(kTagSeason, tags.season);
    number(kTagEpisode, tags.episode);
    number(kTagYear, tags.year);
    text(kTagGenre, tags.genre);
    text(kTagDescription, tags.description);
    if (tags.cover)
        object.insert(kTagCover, *tags.cover);
    return object;
}

// Everything is read into a fresh LibraryTags first, so on failure out keeps what it held and no
// half-read tags get through.
bool tagsFromJson(const QJsonValue& value, LibraryTags& out, QString& why) {
    if (!value.isObject()) {
        why = QStringLiteral("\"tags\" is not an object");
        return false;
    }
    const QJsonObject object = value.toObject();
    LibraryTags tags;
    const auto text = [&](const QString& key, QString& into) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isString()) {
            why = QStringLiteral("tag \"%1\" is not a text").arg(key);
            return false;
        }
        into = v.toString();
        if (const std::optional<QString> refusal = tagRefusal(into)) {
            why = QStringLiteral("tag \"%1\": %2").arg(key, *refusal);
            return false;
        }
        return true;
    };
    const auto number = [&](const QString& key, std::optional<int>& into) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined())
            return true;
        const double n = v.toDouble(-1);
        if (!v.isDouble() || n < 0 || n > kMaxTagNumber || n != double(int(n))) {
            why = QStringLiteral("tag \"%1\" is not a whole number from 0 to %2").arg(key).arg(kMaxTagNumber);
            return false;
        }
        into = int(n);
        return true;
    };
    // The cover is read into a plain string because tags.cover is optional. An absent or empty
    // "cover" leaves it unset.
    QString cover;
    // The && chain stops at the first key that fails, so why names only that key and the later
    // keys are not looked at.
    const bool ok = text(kTagTitle, tags.title) && text(kTagShow, tags.show) &&
                    number(kTagSeason, tags.season) && number(kTagEpisode, tags.episode) &&
                    number(kTagYear, tags.year) && text(kTagGenre, tags.genre) &&
                    text(kTagDescription, tags.description) && text(kTagCover, cover);
    if (!ok)
        return false;
    if (!cover.isEmpty())
        tags.cover = cover;
    out = tags;
    return true;
}

} // namespace corvane

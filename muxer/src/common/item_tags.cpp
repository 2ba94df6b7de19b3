/*
 * Turns the "-itags" text into ItemTags: tagKeyAt recognises a tag name against kItemTagKeys, and
 * parseItemTags walks the text tag by tag, cutting each value at the next ":" that starts a known
 * name and "=". parseCount checks the three numeric tags. The result reaches the caller only after
 * every tag has passed, so a failed call leaves out as it was.
 */
#include "common/item_tags.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/item_tag_keys.h"

namespace mp4mux {

namespace {

// Only the text side is lower-cased, so a name matches in any case because every entry of
// kItemTagKeys is written in lower case; "Season" matches "season".
bool sameName(const std::string& text, size_t pos, size_t length, const char* name) {
    if (std::strlen(name) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != name[i])
            return false;
    return true;
}

// The tag whose name starts at pos and ends at the "=" after it.
const ItemTagKey* tagKeyAt(const std::string& text, size_t pos) {
    // The name runs from pos to the first "=" after it. With no "=" left nothing is a tag, so a
    // ":" in a value that has no "=" after it never ends the value.
    const size_t eq = text.find('=', pos);
    if (eq == std::string::npos)
        return nullptr;
    for (const ItemTagKey& key : kItemTagKeys)
        if (sameName(text, pos, eq - pos, key.name))
            return &key;
    return nullptr;
}

bool parseCount(const std::string& text, int& out) {
    // At most nine digits keep the value below 10^9, inside int. The digit check also refuses
    // signs and blanks that atoi would accept.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(text.c_str());
    return true;
}

} // namespace

bool ItemTags::empty() const {
    return !title && !show && !season && !episode && !created && !genre && !description && !coverPath &&
           !mediaKind;
}

bool parseItemTags(const std::string& text, ItemTags& out, std::string& error) {
    ItemTags tags;
    // Indexed by tag rather than by name, so "name=" and "title=" both set Title and the second is
    // refused as given twice.
    bool seen[int(ItemTag::MediaKind) + 1] = {};
    size_t pos = 0;
    while (pos < text.size()) {
        const ItemTagKey* key = tagKeyAt(text, pos);
        if (!key) {
            error = "unknown tag \"" + text.substr(pos, text.find('=', pos) - pos) + "\" in -itags";
            return false;
        }
        if (seen[int(key->tag)]) {
            error = "tag \"" + std::string(key->name) + "\" given twice in -itags";
            return false;
        }
        seen[int(key->tag)] = true;
        const size_t valueStart = text.find('=', pos) + 1;
        size_t end = valueStart;
        // In "name=A:B:show=X" the ":" after A is not followed by a known name and "=", so the
        // title is "A:B" and the show "X".
        for (; end < text.size(); ++end)
            if (text[end] == ':' && tagKeyAt(text, end + 1))
                break;
        const std::string value = text.substr(valueStart, end - valueStart);
        pos = end < text.size() ? end + 1 : end;
        switch (key->tag) {
        case ItemTag::Title:
            tags.title = value;
            break;
        case ItemTag::Show:
            tags.show = value;
            break;
        case ItemTag::Created:
            tags.created = value;
            break;
        case ItemTag::Genre:
            tags.genre = value;
            break;
        case ItemTag::Description:
            tags.description = value;
            break;
        case ItemTag::Cover:
            if (value.empty()) {
                error = "-itags cover= needs a picture file";
                return false;
            }
            tags.coverPath = value;
            break;
        case ItemTag::Season:
        case ItemTag::Episode:
        case ItemTag::MediaKind: {
            int number = 0;
            if (!parseCount(value, number) || (key->tag == ItemTag::MediaKind && number > 255)) {
                error =
                    "bad -itags " + std::string(key->name) + " \"" + value + "\": a whole number is expected";
                return false;
            }
            (key->tag == ItemTag::Season    ? tags.season
             : key->tag == ItemTag::Episode ? tags.episode
                                            : tags.mediaKind) = number;
            break;
        }
        }
    }
    out = std::move(tags);
    return true;
}

} // namespace mp4mux

#pragma once

// The "-itags" argument, checked and in usable form.

#include <optional>
#include <string>

namespace mp4mux {

struct ItemTags {
    std::optional<std::string> title;
    std::optional<std::string> show;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<std::string> created;
    std::optional<std::string> genre;
    std::optional<std::string> description;
    std::optional<std::string> coverPath;
    std::optional<int> mediaKind;

    bool empty() const;
};

// "name=Pilot:show=The Show:season=1:episode=2:cover=/x/cover.jpg". A value runs to
// the next ":" followed by a known tag name and "=", so it may hold ":" otherwise (a
// Windows path, "First Contact: Arrival"). Returns false with a one-line reason for an
// unknown tag, a tag given twice, or a number that is not one.
bool parseItemTags(const std::string& text, ItemTags& out, std::string& error);

} // namespace mp4mux

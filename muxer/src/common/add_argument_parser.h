#pragma once

// The "-add" argument: "PATH[#SELECTOR][:key=value...]", the selector being "N" or
// "trackID=N" (the track with ID N), "video" or "audio" (the first track of that kind). A path may itself
// hold "#" and ":", so the split is resolved against the file system: the path is a prefix of the argument
// that names an existing file and is followed by a well-formed remainder.

#include <functional>
#include <optional>
#include <string>

namespace mp4mux {

// "#video" and "#audio": the first track of that kind.
enum class TrackKind { Video, Audio };

struct AddArgument {
    std::string path;
    // "#N" or "#trackID=N"; with trackKind, the selector names one track. Both absent
    // mean every track of the input.
    std::optional<int64_t> trackId;
    std::optional<TrackKind> trackKind;
    std::optional<std::string> name;
    std::optional<std::string> lang;
    std::optional<std::string> fps;
    std::optional<std::string> delay;
    std::optional<std::string> id;
    std::optional<std::string> dvProfile;
    std::optional<std::string> hdr;
    std::optional<std::string> disable; // ":disable", a flag: its value must stay empty
    std::optional<std::string> group;
    std::optional<std::string> txtflags;
};

// Splits the remainder after a path: the "#" selector and ":key=value" pieces. Only the known keys
// start an option, and only once each, so a value may contain ":" (":name=a:b:lang=eng"
// gives "a:b"; ":name=b:name=x" gives "b:name=x").
// Returns false with a reason when the text is not of that form.
bool parseAddOptions(const std::string& remainder, AddArgument& out, std::string& error);

// Resolves the whole argument. fileExists tells whether a path names an existing file.
// Among the prefixes that end before a "#" or ":" (or the whole text) and name an
// existing file, the longest whose remainder parses wins. Returns false with a
// one-line reason ("input not found", bad option) otherwise.
bool parseAddArgument(const std::string& argument, const std::function<bool(const std::string&)>& fileExists,
                      AddArgument& out, std::string& error);

} // namespace mp4mux

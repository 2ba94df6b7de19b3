#include "common/add_argument_parser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/add_option_keys.h"

namespace mp4mux {

namespace {

struct KnownKey {
    const char* text; // ":key="
    std::optional<std::string> AddArgument::*field;
};

// Where each key of kAddOptionKeys goes, in the same order.
constexpr std::optional<std::string> AddArgument::*kKeyFields[] = {
    &AddArgument::name,  &AddArgument::lang,      &AddArgument::fps, &AddArgument::delay,
    &AddArgument::id,    &AddArgument::dvProfile, &AddArgument::hdr, &AddArgument::disable,
    &AddArgument::group, &AddArgument::txtflags,
};
static_assert(sizeof(kKeyFields) / sizeof(kKeyFields[0]) == kAddOptionKeyCount,
              "every -add option key needs its field");

const std::vector<KnownKey>& knownKeys() {
    static const std::vector<KnownKey> keys = [] {
        std::vector<KnownKey> out;
        for (size_t i = 0; i < kAddOptionKeyCount; ++i)
            out.push_back(KnownKey{kAddOptionKeys[i].text, kKeyFields[i]});
        return out;
    }();
    return keys;
}

// "N" or "trackID=N" (up to ten digits), "video" or "audio".
bool parseSelector(const std::string& text, AddArgument& out) {
    if (text == "video" || text == "audio") {
        out.trackKind = text == "video" ? TrackKind::Video : TrackKind::Audio;
        return true;
    }
    const std::string digits = text.compare(0, 8, "trackID=") == 0 ? text.substr(8) : text;
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out.trackId = std::stoll(digits);
    return true;
}

// The known key that starts at pos, if any.
const KnownKey* keyAt(const std::string& s, size_t pos) {
    for (const KnownKey& k : knownKeys()) {
        if (s.compare(pos, std::strlen(k.text), k.text) == 0)
            return &k;
    }
    return nullptr;
}

} // namespace

bool parseAddOptions(const std::string& remainder, AddArgument& out, std::string& error) {
    AddArgument parsed;
    parsed.path = out.path;
    size_t pos = 0;
    if (pos < remainder.size() && remainder[pos] == '#') {
        const size_t end = std::min(remainder.find(':', pos), remainder.size());
        if (!parseSelector(remainder.substr(pos + 1, end - pos - 1), parsed)) {
            error = "bad track selector \"" + remainder.substr(0, end) +
                    "\" (#N, #trackID=N, #video or #audio is expected)";
            return false;
        }
        pos = end;
    }
    while (pos < remainder.size()) {
        const KnownKey* key = keyAt(remainder, pos);
        if (!key) {
            error = "unknown option \"" + remainder.substr(pos) + "\"";
            return false;
        }
        // A value runs to the next known key that has not been given yet: a key seen
        // twice can only be text of the value before it (a title "b:name=x").
        std::optional<std::string>& field = parsed.*(key->field);
        field = std::string();
        const size_t valueStart = pos + std::strlen(key->text);
        size_t end = valueStart;
        for (; end < remainder.size(); ++end) {
            if (remainder[end] != ':')
                continue;
            const KnownKey* next = keyAt(remainder, end);
            if (next && !(parsed.*(next->field)))
                break;
        }
        field = remainder.substr(valueStart, end - valueStart);
        pos = end;
    }
    out = std::move(parsed);
    return true;
}

bool parseAddArgument(const std::string& argument, const std::function<bool(const std::string&)>& fileExists,
                      AddArgument& out, std::string& error) {
    if (argument.empty()) {
        error = "empty -add argument";
        return false;
    }
    // Candidate path ends: before every "#" or ":" and the end of the text, longest first.
    std::vector<size_t> ends;
    ends.push_back(argument.size());
    for (size_t i = argument.size(); i-- > 1;) {
        if (argument[i] == '#' || argument[i] == ':')
            ends.push_back(i);
    }
    std::string firstOptionError;
    bool anyExisting = false;
    for (size_t end : ends) {
        const std::string path = argument.substr(0, end);
        if (!fileExists(path))
            continue;
        AddArgument candidate;
        candidate.path = path;
        std::string reason;
        if (parseAddOptions(argument.substr(end), candidate, reason)) {
            out = std::move(candidate);
            return true;
        }
        if (!anyExisting)
            firstOptionError = reason + " in \"" + argument + "\"";
        anyExisting = true;
    }
    if (anyExisting) {
        error = firstOptionError;
        return false;
    }
    // No file: name the shortest path whose remainder is well formed, the likeliest
    // reading of what was meant.
    std::string missing = argument;
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        AddArgument probe;
        std::string reason;
        if (*it > 0 && parseAddOptions(argument.substr(*it), probe, reason)) {
            missing = argument.substr(0, *it);
            break;
        }
    }
    error = "input file not found: \"" + missing + "\"";
    return false;
}

} // namespace mp4mux

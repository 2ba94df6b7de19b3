// WebVTT (.vtt) subtitles and the cue text of WebVTT tracks inside other containers.

#include <algorithm>
#include <cctype>

#include "common/text_file.h"
#include "text/style_runs.h"
#include "text/subtitle_formats.h"
#include "text/text_clock.h"
#include "text/text_encoding.h"

namespace mp4mux {
namespace {

// The colour classes WebVTT defines for <c.name>.
bool classColour(const std::string& name, uint32_t& rgba) {
    static const struct {
        const char* name;
        uint32_t rgb;
    } kColours[] = {{"white", 0xFFFFFF},  {"lime", 0x00FF00},    {"cyan", 0x00FFFF}, {"red", 0xFF0000},
                    {"yellow", 0xFFFF00}, {"magenta", 0xFF00FF}, {"blue", 0x0000FF}, {"black", 0x000000}};
    for (const auto& c : kColours) {
        if (name == c.name) {
            rgba = c.rgb << 8 | 0xFF;
            return true;
        }
    }
    return false;
}

std::string decodeVttEntities(const std::string& s) {
    static const struct {
        const char* name;
        const char* text;
    } kEntities[] = {{"&amp;", "&"},
                     {"&lt;", "<"},
                     {"&gt;", ">"},
                     {"&nbsp;", "\xC2\xA0"},
                     {"&lrm;", "\xE2\x80\x8E"},
                     {"&rlm;", "\xE2\x80\x8F"},
                     {"&quot;", "\""},
                     {"&apos;", "'"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&') {
            for (const auto& e : kEntities) {
                if (s.compare(i, std::char_traits<char>::length(e.name), e.name) == 0) {
                    out += e.text;
                    i += std::char_traits<char>::length(e.name);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += s[i++];
    }
    return out;
}

bool isWebVttSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// One timestamp at pos, as browsers collect it: "mm:ss.ttt" or "h+:mm:ss.ttt" with
// exactly two minute and second digits and three fraction digits; a first field of other
// than two digits, or above 59, counts hours.
bool collectTimestamp(const std::string& line, size_t& pos, int64_t& ms) {
    auto digits = [&](std::string_view& out) {
        const size_t from = pos;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
            ++pos;
        out = std::string_view(line).substr(from, pos - from);
        return !out.empty();
    };
    std::string_view first, second, third, fraction;
    if (!digits(first))
        return false;
    uint64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    // Nine hour digits keep the sum far inside 64 bits.
    if (first.size() > 9 || !parseUnsigned(first, 10, v1))
        return false;
    const bool hours = first.size() != 2 || v1 > 59;
    if (pos >= line.size() || line[pos] != ':')
        return false;
    ++pos;
    if (!digits(second) || second.size() != 2)
        return false;
    parseUnsigned(second, 10, v2);
    if (hours || (pos < line.size() && line[pos] == ':')) {
        if (pos >= line.size() || line[pos] != ':')
            return false;
        ++pos;
        if (!digits(third) || third.size() != 2)
            return false;
        parseUnsigned(third, 10, v3);
    } else {
        v3 = v2;
        v2 = v1;
        v1 = 0;
    }
    if (pos >= line.size() || line[pos] != '.')
        return false;
    ++pos;
    if (!digits(fraction) || fraction.size() != 3)
        return false;
    parseUnsigned(fraction, 10, v4);
    if (v2 > 59 || v3 > 59)
        return false;
    ms = int64_t(((v1 * 60 + v2) * 60 + v3) * 1000 + v4);
    return true;
}

// "00:01.000 --> 00:02.500 line:90% align:start": the settings after the end time are
// positions tx3g's sample has no place for, and never make the line fail.
bool parseTiming(const std::string& line, int64_t& start, int64_t& end) {
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < line.size() && isWebVttSpace(line[pos]))
            ++pos;
    };
    skipSpace();
    if (!collectTimestamp(line, pos, start))
        return false;
    skipSpace();
    if (line.compare(pos, 3, "-->") != 0)
        return false;
    pos += 3;
    skipSpace();
    return collectTimestamp(line, pos, end);
}

// A block's first line that starts a comment, style sheet or region block: the word
// alone or followed by a blank.
bool startsBlock(const std::string& line, const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    return line.compare(0, n, word) == 0 && (line.size() == n || line[n] == ' ' || line[n] == '\t');
}

} // namespace

void parseWebVttMarkup(const std::string& marked, std::string& text, std::vector<TextStyle>& styles) {
    StyleRuns runs;
    struct Open {
        std::string name;
        RunStyle before;
    };
    std::vector<Open> open;
    RunStyle state;
    size_t i = 0;
    while (i < marked.size()) {
        if (marked[i] == '<') {
            const size_t close = marked.find('>', i);
            if (close == std::string::npos)
                break; // an unfinished tag runs to the end of the cue
            std::string inner = marked.substr(i + 1, close - i - 1);
            i = close + 1;
            if (!inner.empty() && inner[0] == '/') {
                const std::string name = inner.substr(1);
                for (size_t k = open.size(); k-- > 0;) {
                    if (open[k].name == name) {
                        state = open[k].before;
                        open.resize(k);
                        break;
                    }
                }
                continue;
            }
            if (inner.empty() || std::isdigit(static_cast<unsigned char>(inner[0])))
                continue; // a timestamp tag
            const size_t nameEnd = inner.find_first_of(". \t");
            const std::string name = inner.substr(0, nameEnd);
            const RunStyle before = state;
            if (name == "b")
                state.faceFlags |= TextStyle::kBold;
            else if (name == "i")
                state.faceFlags |= TextStyle::kItalic;
            else if (name == "u")
                state.faceFlags |= TextStyle::kUnderline;
            if (nameEnd != std::string::npos && inner[nameEnd] == '.') {
                // Classes: "c.yellow.bg_blue"; a colour class sets the text colour.
                std::string classes = inner.substr(nameEnd + 1);
                classes = classes.substr(0, classes.find_first_of(" \t"));
                size_t p = 0;
                while (p <= classes.size()) {
                    size_t dot = classes.find('.', p);
                    if (dot == std::string::npos)
                        dot = classes.size();
                    uint32_t rgba = 0;
                    if (classColour(classes.substr(p, dot - p), rgba))
                        state.colourRgba = rgba;
                    p = dot + 1;
                }
            }
            open.push_back({name, before});
            continue;
        }
        const size_t next = std::min(marked.find('<', i), marked.size());
        runs.append(decodeVttEntities(marked.substr(i, next - i)), state);
        i = next;
    }
    runs.finish(text, styles);
}

bool readWebVtt(const std::string& path, std::vector<TextCue>& out, std::string& error,
                std::vector<std::string>* warnings) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    std::string text = decodeTextFile(bytes);
    // NUL is no character of cue text.
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 3))
        text.replace(at, 1, "\xEF\xBF\xBD");
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || !startsBlock(lines[0], "WEBVTT")) {
        error = "not a WebVTT file: the first line is not \"WEBVTT\"";
        return false;
    }
    std::vector<std::string> notes;
    int skipped = 0;
    std::string firstSkipped;
    const size_t n = lines.size();
    auto contains = [](const std::string& line, const char* what) {
        return line.find(what) != std::string::npos;
    };
    size_t i = 1;
    // The header runs to a blank line or to the first line with "-->", which then starts
    // the first cue: browsers read a cue written straight after the header.
    while (i < n && !lines[i].empty() && !contains(lines[i], "-->"))
        ++i;
    while (i < n) {
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        // One block: it ends at a blank line, or before a line with "-->" that is not its
        // timing line (its first line, or its second after an identifier).
        const size_t blockStart = i;
        bool seenArrow = false;
        bool haveCue = false;
        size_t timingLine = 0;
        TextCue cue;
        std::string payload;
        size_t lineCount = 0;
        while (i < n && !lines[i].empty()) {
            const std::string& line = lines[i];
            ++lineCount;
            if (contains(line, "-->")) {
                if (lineCount == 1 || (lineCount == 2 && !seenArrow)) {
                    seenArrow = true;
                    timingLine = i;
                    haveCue = parseTiming(line, cue.startMs, cue.endMs);
                    if (haveCue)
                        payload.clear(); // what came before was the cue's identifier
                    ++i;
                    continue;
                }
                break;
            }
            if (!payload.empty())
                payload += '\n';
            payload += line;
            ++i;
        }
        const std::string where = "line " + std::to_string((seenArrow ? timingLine : blockStart) + 1) + ": ";
        if (!seenArrow) {
            const std::string& first = lines[blockStart];
            if (!startsBlock(first, "NOTE") && !startsBlock(first, "STYLE") && !startsBlock(first, "REGION"))
                notes.push_back(where + "a block without a cue timing line was skipped: \"" +
                                lineExcerpt(first) + "\"");
            continue;
        }
        if (!haveCue) {
            notes.push_back(
                where + "the cue timing line \"" + lineExcerpt(lines[timingLine]) +
                "\" cannot be read (expected \"00:00:01.000 --> 00:00:02.000\"); the cue was skipped");
            if (skipped++ == 0)
                firstSkipped = notes.back();
            continue;
        }
        if (cue.endMs <= cue.startMs) {
            notes.push_back(where + "a cue that ends " + (cue.endMs < cue.startMs ? "before" : "as") +
                            " it starts is never shown; it was skipped");
            if (skipped++ == 0)
                firstSkipped = notes.back();
            continue;
        }
        parseWebVttMarkup(payload, cue.text, cue.styles);
        out.push_back(std::move(cue));
    }
    if (out.empty()) {
        error = skipped > 0
                    ? "none of its " + std::to_string(skipped) + " cues can be shown (" + firstSkipped + ")"
                    : "the file holds no cue";
        return false;
    }
    if (warnings)
        warnings->insert(warnings->end(), notes.begin(), notes.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux

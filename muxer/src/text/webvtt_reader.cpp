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

// "00:01.000 --> 00:02.500 line:90% align:start": the settings after the end time are
// positions tx3g's sample has no place for.
bool parseTiming(const std::string& line, int64_t& start, int64_t& end) {
    const size_t arrow = line.find("-->");
    if (arrow == std::string::npos)
        return false;
    const std::string left = trimBlanks(line.substr(0, arrow));
    std::string right = trimBlanks(line.substr(arrow + 3));
    right = right.substr(0, right.find_first_of(" \t"));
    return parseClockTime(left, ".", start) && parseClockTime(right, ".", end);
}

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

bool readWebVtt(const std::string& path, std::vector<TextCue>& out, std::string& error) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    const std::vector<std::string> lines = splitLines(decodeTextFile(bytes));
    if (lines.empty() || !startsBlock(trimBlanks(lines[0], " \t"), "WEBVTT")) {
        error = "not a WebVTT file: the first line is not \"WEBVTT\"";
        return false;
    }
    size_t i = 1;
    // The header runs to the first blank line.
    while (i < lines.size() && !trimBlanks(lines[i]).empty())
        ++i;
    while (i < lines.size()) {
        if (trimBlanks(lines[i]).empty()) {
            ++i;
            continue;
        }
        const size_t blockStart = i;
        const std::string first = lines[i];
        if ((startsBlock(first, "NOTE") || startsBlock(first, "STYLE") || startsBlock(first, "REGION")) &&
            first.find("-->") == std::string::npos) {
            while (i < lines.size() && !trimBlanks(lines[i]).empty())
                ++i;
            continue;
        }
        // An identifier line comes before the timing line.
        if (first.find("-->") == std::string::npos)
            ++i;
        TextCue cue;
        if (i >= lines.size() || !parseTiming(lines[i], cue.startMs, cue.endMs)) {
            error = "line " + std::to_string(blockStart + 1) +
                    ": expected a cue time line such as \"00:00:01.000 --> 00:00:02.000\", found \"" +
                    trimBlanks(lines[std::min(i, lines.size() - 1)]).substr(0, 40) + "\"";
            return false;
        }
        if (cue.endMs < cue.startMs) {
            error = "line " + std::to_string(i + 1) + ": the cue ends before it starts";
            return false;
        }
        ++i;
        std::string payload;
        while (i < lines.size() && !trimBlanks(lines[i]).empty() &&
               lines[i].find("-->") == std::string::npos) {
            if (!payload.empty())
                payload += '\n';
            payload += lines[i++];
        }
        parseWebVttMarkup(payload, cue.text, cue.styles);
        out.push_back(std::move(cue));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux

// SubRip (.srt) subtitles.

#include "text/text_clock.h"
#include "text/text_encoding.h"
#include "text/text_file.h"
#include "text/text_tracks.h"

#include <algorithm>

namespace mp4mux {
namespace {

bool isIndexLine(const std::string& line) {
    const std::string t = trimBlanks(line);
    return !t.empty() && t.size() <= 9 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "00:00:01,000 --> 00:00:02,000" with optional positions ("X1:... Y2:...") after it.
bool parseTimingLine(const std::string& line, int64_t& start, int64_t& end) {
    const size_t arrow = line.find("-->");
    if (arrow == std::string::npos)
        return false;
    const std::string left = trimBlanks(line.substr(0, arrow));
    std::string right = trimBlanks(line.substr(arrow + 3));
    right = right.substr(0, right.find_first_of(" \t"));
    return parseClockTime(left, ",.", start) && parseClockTime(right, ",.", end);
}

bool looksLikeTiming(const std::string& line) {
    return line.find("-->") != std::string::npos;
}

// tx3g samples carry plain text, so the usual SRT markup (<i>, <b>, <u>, <s>, <font ...>
// and ASS override blocks such as {\an8}) would otherwise show as literal characters.
std::string stripMarkup(const std::string& text) {
    static const char* const kTags[] = {"i", "b", "u", "s", "font"};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/')
                    inner.erase(0, 1);
                std::string name = inner.substr(0, inner.find_first_of(" \t"));
                std::transform(name.begin(), name.end(), name.begin(),
                               [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
                if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) {
                    i = close + 1;
                    continue;
                }
            }
        } else if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '\\') {
            const size_t close = text.find('}', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

} // namespace

bool readSrt(const std::string& path, std::vector<TextCue>& out, std::string& error) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    const std::vector<std::string> lines = splitLines(decodeTextFile(bytes));
    size_t i = 0;
    while (i < lines.size()) {
        if (trimBlanks(lines[i]).empty()) {
            ++i;
            continue;
        }
        // The cue number is optional: some writers leave it out.
        if (isIndexLine(lines[i]) && i + 1 < lines.size() && !trimBlanks(lines[i + 1]).empty())
            ++i;
        TextCue cue;
        if (!parseTimingLine(lines[i], cue.startMs, cue.endMs)) {
            error = "line " + std::to_string(i + 1) +
                    ": expected a time line such as "
                    "\"00:00:01,000 --> 00:00:02,000\", found \"" +
                    trimBlanks(lines[i]).substr(0, 40) + "\"";
            return false;
        }
        if (cue.endMs < cue.startMs) {
            error = "line " + std::to_string(i + 1) + ": the cue ends before it starts";
            return false;
        }
        ++i;
        std::string text;
        while (i < lines.size() && !trimBlanks(lines[i]).empty()) {
            // A cue number followed by a time line starts the next cue even without the
            // blank line that should come first.
            if (isIndexLine(lines[i]) && i + 1 < lines.size() && looksLikeTiming(lines[i + 1]) &&
                !text.empty())
                break;
            if (!text.empty())
                text += '\n';
            text += lines[i];
            ++i;
        }
        cue.text = stripMarkup(text);
        out.push_back(std::move(cue));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux

// SubRip (.srt) subtitles.

#include "common/text_file.h"
#include "text/text_clock.h"
#include "text/text_encoding.h"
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
        parseSrtMarkup(text, cue.text, cue.styles);
        out.push_back(std::move(cue));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux

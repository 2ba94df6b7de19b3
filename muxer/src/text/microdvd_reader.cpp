// MicroDVD (.sub) subtitles: cues timed in video frames.

#include <cctype>
#include <cstdio>

#include "common/text_file.h"
#include "text/style_runs.h"
#include "text/subtitle_formats.h"
#include "text/text_encoding.h"

namespace mp4mux {
namespace {

// "{123}" at pos: the number, or -1 for "{}"; false when pos holds no such group.
bool frameGroup(const std::string& line, size_t& pos, int64_t& frame) {
    // pos moves past the group only on success. Any non-digit content, or a missing "}", leaves
    // the group unread.
    if (pos >= line.size() || line[pos] != '{')
        return false;
    const size_t close = line.find('}', pos);
    // A gap above 19 means more than 18 characters between the braces, which bounds the text
    // before parsing.
    if (close == std::string::npos || close - pos > 19)
        return false;
    const std::string digits = line.substr(pos + 1, close - pos - 1);
    uint64_t value = 0;
    // Up to ten digits: years of video at any frame rate, and the times computed from it
    // stay far inside 64 bits.
    if (!digits.empty() && !parseUnsigned(digits, 10, value, 9999999999ull))
        return false;
    // "{}" gives -1; readMicroDvd accepts it only as the end frame, for a cue with no end.
    frame = digits.empty() ? -1 : int64_t(value);
    pos = close + 1;
    return true;
}

// Accepts frame-rate text such as "23.976": it starts with a digit, has only digits and dots, and
// is under 16 characters.
bool isRate(const std::string& text) {
    const std::string t = trimBlanks(text);
    return !t.empty() && t.size() < 16 && t.find_first_not_of("0123456789.") == std::string::npos &&
           std::isdigit(static_cast<unsigned char>(t[0]));
}

// "{y:b,i}", "{c:$0000FF}": control codes at the start of the cue or of one of its
// lines. Lower-case codes hold for their line, upper-case ones for the whole cue.
void parseCueText(const std::string& marked, std::string& text, std::vector<TextStyle>& styles) {
    // "|" separates lines and becomes "\n" in text. Only "{x:...}" codes at a line's start are
    // consumed, and codes after text stay literal.
    StyleRuns runs;
    RunStyle cueStyle;
    size_t lineStart = 0;
    bool firstLine = true;
    while (lineStart <= marked.size()) {
        size_t lineEnd = marked.find('|', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = marked.size();
        const std::string line = marked.substr(lineStart, lineEnd - lineStart);
        // Each line starts from the cue style gathered so far, so upper-case codes carry into
        // later lines while lower-case ones end at the next "|".
        RunStyle lineStyle = cueStyle;
        size_t p = 0;
        // Only groups with ":" third are codes. "{\an8}" ends the scan and stays in the text.
        while (p + 2 < line.size() && line[p] == '{' && line[p + 2] == ':') {
            const size_t close = line.find('}', p);
            if (close == std::string::npos)
                break;
            const char code = line[p + 1];
            const std::string value = line.substr(p + 3, close - p - 3);
            const bool wholeCue = std::isupper(static_cast<unsigned char>(code));
            RunStyle& target = wholeCue ? cueStyle : lineStyle;
            if (code == 'y' || code == 'Y') {
                for (char v : value) {
                    const char l = char(std::tolower(static_cast<unsigned char>(v)));
                    // Flags are ORed together: "{y:b,i}" gives bold|italic, and the comma and any
                    // unknown letters add nothing.
                    target.faceFlags |= l == 'b'   ? TextStyle::kBold
                                        : l == 'i' ? TextStyle::kItalic
                                        : l == 'u' ? TextStyle::kUnderline
                                                   : 0;
                }
            } else if ((code == 'c' || code == 'C') && value.size() == 7 && value[0] == '$' &&
                       value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                // The colour is written as $BBGGRR and reordered to RGBA with full alpha. For
                // example, "$0000FF" gives 0xFF0000FF, which is opaque red.
                uint64_t bgr = 0;
                parseUnsigned(value.substr(1), 16, bgr);
                target.colourRgba =
                    (bgr & 0xFF) << 24 | (bgr >> 8 & 0xFF) << 16 | (bgr >> 16 & 0xFF) << 8 | 0xFF;
            }
            // On the first line an upper-case code is already in force when lineStyle was copied,
            // so it is merged into that line too. Face flags are ORed and the colour is replaced.
            if (wholeCue && firstLine) {
                lineStyle.faceFlags |= cueStyle.faceFlags;
                lineStyle.colourRgba = cueStyle.colourRgba;
            }
            p = close + 1;
        }
        if (!firstLine)
            runs.append("\n", RunStyle{});
        runs.append(line.substr(p), lineStyle);
        firstLine = false;
        lineStart = lineEnd + 1;
    }
    runs.finish(text, styles);
}

} // namespace

// Blank lines are skipped. An optional frame-rate line comes back as text in rateText for the
// caller to parse. Errors name the line counted from splitLines.
bool readMicroDvd(const std::string& path, std::vector<FrameCue>& out, std::string& rateText,
                  std::string& error) {
    out.clear();
    rateText.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    int lineNumber = 0;
    for (const std::string& raw : splitLines(decodeTextFile(bytes))) {
        ++lineNumber;
        const std::string line = trimBlanks(raw, " \t\r");
        if (line.empty())
            continue;
        size_t pos = 0;
        FrameCue cue;
        if (!frameGroup(line, pos, cue.startFrame) || cue.startFrame < 0 ||
            !frameGroup(line, pos, cue.endFrame)) {
            error = "line " + std::to_string(lineNumber) +
                    ": expected a cue such as \"{100}{150}Text\", found \"" + line.substr(0, 40) + "\"";
            return false;
        }
        const std::string marked = line.substr(pos);
        // A rate line is taken only before any cue, only once, and only with a start frame of 0 or
        // 1. For example, "{1}{1}23.976" sets rateText to "23.976" and makes no cue.
        if (out.empty() && rateText.empty() && cue.startFrame <= 1 && isRate(marked)) {
            rateText = trimBlanks(marked);
            continue;
        }
        // An open end (-1) skips this check, and equal start and end frames are allowed.
        if (cue.endFrame >= 0 && cue.endFrame < cue.startFrame) {
            error = "line " + std::to_string(lineNumber) + ": the cue ends before it starts";
            return false;
        }
        parseCueText(marked, cue.text, cue.styles);
        out.push_back(std::move(cue));
    }
    return true;
}

// Reads only the first 512 bytes. It skips a UTF-8 byte-order mark and leading blanks, then needs
// two frame groups with a non-negative start.
bool looksLikeMicroDvd(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char head[512];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    std::string text(head, n);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    size_t pos = start;
    int64_t a = 0, b = 0;
    return frameGroup(text, pos, a) && a >= 0 && frameGroup(text, pos, b);
}

} // namespace mp4mux

// ASS and SSA scripts (.ass, .ssa, and ASS tracks inside Matroska).

#include <algorithm>
#include <cctype>

#include "common/text_file.h"
#include "text/style_runs.h"
#include "text/subtitle_formats.h"
#include "text/text_clock.h"
#include "text/text_encoding.h"

namespace mp4mux {
namespace {

// Splits at commas into at most count fields. The first count-1 fields are trimmed; the last takes
// the rest untrimmed, commas included, because ASS text may hold commas. splitFields("0, 1,a,b",
// 3) gives {"0", "1", "a,b"}. With count 0 or 1 the loop never runs and the whole text is one
// field.
std::vector<std::string> splitFields(const std::string& text, size_t count) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (fields.size() + 1 < count) {
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            break;
        fields.push_back(trimBlanks(text.substr(pos, comma - pos)));
        pos = comma + 1;
    }
    fields.push_back(text.substr(pos)); // the last field keeps its commas
    return fields;
}

// Splits at '\n' only; a '\r' stays for the callers' trimming. A trailing newline adds no empty
// last line ("a\n" gives {"a"}), and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// "&HAABBGGRR", "&HBBGGRR&" or a decimal (SSA) colour, which may be written as a
// negative 32-bit number; ASS alpha 00 is opaque. False on anything else ("&-&", "blue").
bool parseAssColour(std::string value, uint32_t& rgba) {
    // Strips blanks and '&' from both ends, so "&H0000FF&" becomes "H0000FF" and "&HAABBGGRR"
    // becomes "HAABBGGRR".
    value = trimBlanks(value, " \t&");
    uint64_t v = 0;
    if (!value.empty() && (value[0] == 'H' || value[0] == 'h')) {
        if (!parseUnsigned(std::string_view(value).substr(1), 16, v, 0xFFFFFFFFu))
            return false;
    } else {
        const bool negative = !value.empty() && value[0] == '-';
        if (!parseUnsigned(std::string_view(value).substr(negative ? 1 : 0), 10, v, 0xFFFFFFFFu))
            return false;
        if (negative)
            v = uint64_t(uint32_t(-int64_t(v)));
    }
    // The value is stored as AABBGGRR, low byte red. "&H0000FF&" gives r 0xFF, g 0, b 0, alpha
    // 0xFF, so rgba 0xFF0000FF, opaque red.
    const uint32_t r = uint32_t(v & 0xFF), g = uint32_t(v >> 8 & 0xFF), b = uint32_t(v >> 16 & 0xFF);
    const uint32_t alpha = 0xFF - uint32_t(v >> 24 & 0xFF);
    rgba = r << 24 | g << 16 | b << 8 | alpha;
    return true;
}

// "0:00:04.56" as scripts write it, or "0:00:04:56" as some do and players accept; a
// negative time ("-0:00:01.00") counts as 0 and sets `negative`.
bool parseAssTime(const std::string& text, int64_t& ms, bool& negative) {
    std::string t = text;
    const bool minus = !t.empty() && t[0] == '-';
    if (minus)
        t.erase(0, 1);
    // "0:00:04:56" has three colons and no dot, so its last colon becomes a dot: "0:00:04.56".
    if (std::count(t.begin(), t.end(), ':') == 3 && t.find('.') == std::string::npos)
        t[t.rfind(':')] = '.';
    if (!parseClockTime(t, ".", ms))
        return false;
    // Only a time above zero is clamped and flagged; "-0:00:00.00" reads as 0 without setting
    // negative. The flag is only ever set here, never cleared, so one flag passed for both start
    // and end reports either.
    if (minus && ms > 0) {
        ms = 0;
        negative = true;
    }
    return true;
}

// "-1", "1" or a weight such as "700" are on; "0" is off.
bool flagOn(const std::string& value) {
    const std::string v = trimBlanks(value);
    return !v.empty() && v != "0";
}

struct Override {
    RunStyle style;
    bool drawing = false;
    int brokenColours = 0; // colour tags whose value is no colour, left out
};

// Applies one override tag ("b1", "i0", "c&H0000FF&", "pos(1,2)"...). False when the
// tag is one tx3g cannot show.
bool applyTag(const std::string& tag, const AssStyle& base, Override& state) {
    // An empty argument first sets the flag and then has it replaced by the base style's bit. "b0"
    // clears bold, "b700" sets it, "b" restores the style's own value.
    auto setFlag = [&](uint8_t flag, const std::string& arg) {
        if (arg.empty() || flagOn(arg))
            state.style.faceFlags |= flag;
        else
            state.style.faceFlags &= uint8_t(~flag);
        if (arg.empty()) // "\b" alone resets to the style's own value
            state.style.faceFlags = uint8_t((state.style.faceFlags & ~flag) | (base.faceFlags & flag));
    };
    auto numeric = [](const std::string& arg) {
        return arg.empty() || arg.find_first_not_of("0123456789") == std::string::npos;
    };
    // Only digits may follow the letter: "bord2" or "blur3" fail numeric(), fall through to the
    // end and count as ignored.
    if (tag.size() >= 1 && (tag[0] == 'b' || tag[0] == 'i' || tag[0] == 'u') && numeric(tag.substr(1))) {
        const uint8_t flag = tag[0] == 'b'   ? TextStyle::kBold
                             : tag[0] == 'i' ? TextStyle::kItalic
                                             : TextStyle::kUnderline;
        setFlag(flag, tag.substr(1));
        return true;
    }
    std::string colour;
    // "c&H..&" and "1c&H..&" both set the primary colour. A bare "c" or "1c" leaves colour empty
    // and resets to the style's colour.
    if (tag.size() > 1 && tag[0] == 'c' && tag[1] == '&')
        colour = tag.substr(1);
    else if (tag.rfind("1c", 0) == 0)
        colour = tag.substr(2);
    if (!colour.empty() || tag == "c" || tag == "1c") {
        uint32_t rgba = base.colourRgba;
        // A broken colour is counted here but the tag still returns true, so it is not also
        // counted as ignored.
        if (!colour.empty() && !parseAssColour(colour, rgba)) {
            ++state.brokenColours;
        } else {
            // An override colour keeps the alpha in force; \1a sets that.
            state.style.colourRgba = (rgba & 0xFFFFFF00) | (state.style.colourRgba & 0xFF);
            // The reset case replaces the whole colour, alpha included, with the base style's.
            if (colour.empty())
                state.style.colourRgba = base.colourRgba;
        }
        return true;
    }
    // Callers pass only non-empty tags, so tag[0] exists. Any tag starting with 'r' ("r", "rSign")
    // resets, and so would an unknown tag beginning with 'r'.
    if (tag[0] == 'r') {
        state.style = RunStyle{base.faceFlags, base.colourRgba};
        return true; // a named style other than the line's keeps the line's style
    }
    // "p1" starts drawing mode and "p0" or a bare "p" ends it. Both return false, so they count as
    // ignored. "pos(1,2)" fails numeric() and falls through.
    if (tag[0] == 'p' && numeric(tag.substr(1))) {
        state.drawing = tag.size() > 1 && tag.substr(1) != "0";
        return false;
    }
    return false;
}

} // namespace

// Reads Style lines from a V4 or V4+ styles section, mapping each field by the section's last
// Format line. Style lines before any Format are skipped. A later style of the same name replaces
// the earlier one, and a style without a name field is stored under the empty name. Only the name,
// primary colour, bold, italic and underline are read; missing fields keep AssStyle's defaults.
std::map<std::string, AssStyle> parseAssStyles(const std::string& header,
                                               std::vector<std::string>* warnings) {
    std::map<std::string, AssStyle> styles;
    std::vector<std::string> format;
    bool inStyles = false;
    int lineNumber = 0;
    for (const std::string& raw : lines(header)) {
        ++lineNumber;
        const std::string line = trimBlanks(raw, " \t\r");
        if (!line.empty() && line[0] == '[') {
            const std::string section = asciiLower(line);
            inStyles = section == "[v4+ styles]" || section == "[v4 styles]" || section == "[v4 styles+]";
            continue;
        }
        if (!inStyles)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = asciiLower(trimBlanks(line.substr(0, colon)));
        const std::string rest = line.substr(colon + 1);
        if (key == "format") {
            format.clear();
            for (const std::string& f : splitFields(rest, 64))
                format.push_back(asciiLower(trimBlanks(f)));
            continue;
        }
        if (key != "style" || format.empty())
            continue;
        // Splitting into as many fields as Format names keeps commas in the last field.
        const std::vector<std::string> fields = splitFields(rest, format.size());
        AssStyle style;
        std::string name;
        for (size_t i = 0; i < fields.size() && i < format.size(); ++i) {
            const std::string& f = format[i];
            if (f == "name")
                name = trimBlanks(fields[i]);
            else if ((f == "primarycolour" || f == "primarycolor") &&
                     !parseAssColour(fields[i], style.colourRgba) && warnings)
                warnings->push_back("line " + std::to_string(lineNumber) + ": the colour \"" +
                                    trimBlanks(fields[i]).substr(0, 20) +
                                    "\" is no colour; the style keeps white");
            else if (f == "bold" && flagOn(fields[i]))
                style.faceFlags |= TextStyle::kBold;
            else if (f == "italic" && flagOn(fields[i]))
                style.faceFlags |= TextStyle::kItalic;
            else if (f == "underline" && flagOn(fields[i]))
                style.faceFlags |= TextStyle::kUnderline;
        }
        styles[name] = style;
    }
    return styles;
}

// Walks the marked text. Override blocks change the running style, \N and \n become a newline, and
// \h becomes a no-break space (UTF-8 C2 A0). Any other byte is appended together with its UTF-8
// continuation bytes, so a run never splits a character. "a{\b1}b" gives "a" in the base style and
// "b" bold. While a \p drawing is on, text is dropped.
void parseAssText(const std::string& marked, const AssStyle& base, std::string& text,
                  std::vector<TextStyle>& styles, int& ignoredTags, int* brokenColours) {
    StyleRuns runs;
    Override state;
    state.style = RunStyle{base.faceFlags, base.colourRgba};
    size_t i = 0;
    while (i < marked.size()) {
        const char c = marked[i];
        // A '{' with no '}' after it falls through and is kept as text.
        if (c == '{') {
            const size_t close = marked.find('}', i);
            if (close != std::string::npos) {
                const std::string block = marked.substr(i + 1, close - i - 1);
                // Tags are separated by backslashes; text without one is a comment.
                size_t p = block.find('\\');
                while (p != std::string::npos) {
                    size_t next = block.find('\\', p + 1);
                    // A tag's parenthesised arguments may hold backslashes (\clip, \t).
                    const size_t paren = block.find('(', p);
                    // If the tag's '(' comes before the next backslash, the next tag starts at the
                    // first backslash after ')'. "\clip(\x)\b1" thus gives "clip(\x)" and "b1".
                    // With no ')', the rest of the block is one tag.
                    if (paren != std::string::npos && (next == std::string::npos || paren < next)) {
                        const size_t shut = block.find(')', paren);
                        next = shut == std::string::npos ? std::string::npos : block.find('\\', shut);
                    }
                    const std::string tag = trimBlanks(
                        block.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1));
                    if (!tag.empty() && !applyTag(tag, base, state))
                        ++ignoredTags;
                    p = next;
                }
                i = close + 1;
                continue;
            }
        }
        if (c == '\\' && i + 1 < marked.size() &&
            (marked[i + 1] == 'N' || marked[i + 1] == 'n' || marked[i + 1] == 'h')) {
            if (!state.drawing)
                runs.append(marked[i + 1] == 'h' ? "\xC2\xA0" : "\n", state.style);
            i += 2;
            continue;
        }
        size_t end = i + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence.
        while (end < marked.size() && (static_cast<uint8_t>(marked[end]) & 0xC0) == 0x80)
            ++end;
        if (!state.drawing)
            runs.append(marked.substr(i, end - i), state.style);
        i = end;
    }
    runs.finish(text, styles);
    if (brokenColours)
        *brokenColours += state.brokenColours;
}

void parseAssPacket(const std::string& packet, const std::map<std::string, AssStyle>& styles,
                    std::string& text, std::vector<TextStyle>& runs, int& ignoredTags) {
    // A packet with nine comma fields takes its style name from the third field and its text from
    // the ninth, which keeps its commas. Any other packet is read whole as marked text in the
    // default AssStyle.
    const std::vector<std::string> fields = splitFields(packet, 9);
    const std::string marked = fields.size() == 9 ? fields[8] : packet;
    AssStyle base;
    if (fields.size() == 9) {
        auto it = styles.find(fields[2]);
        if (it == styles.end())
            it = styles.find("Default");
        if (it != styles.end())
            base = it->second;
    }
    parseAssText(marked, base, text, runs, ignoredTags);
}

// Reads the whole file, decodes it, takes the styles, and then turns each Dialogue line of
// [Events] into a cue, mapping fields by the section's Format line. Notes are collected throughout
// and handed to warnings only on success. The cues are sorted by start at the end.
bool readAss(const std::string& path, std::vector<TextCue>& out, int& ignoredTags, std::string& error,
             std::vector<std::string>* warnings) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    std::vector<std::string> notes;
    const std::string script = decodeTextFile(bytes);
    const std::map<std::string, AssStyle> styles = parseAssStyles(script, &notes);
    int skipped = 0;
    std::vector<std::string> format;
    bool inEvents = false;
    bool sawSection = false;
    int lineNumber = 0;
    for (const std::string& raw : lines(script)) {
        ++lineNumber;
        const std::string line = trimBlanks(raw, " \t\r");
        if (!line.empty() && line[0] == '[') {
            sawSection = true;
            // Any other section ends the events; a later [Events] resumes them.
            inEvents = asciiLower(line) == "[events]";
            continue;
        }
        if (!inEvents)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = asciiLower(trimBlanks(line.substr(0, colon)));
        const std::string rest = line.substr(colon + 1);
        if (key == "format") {
            format.clear();
            for (const std::string& f : splitFields(rest, 64))
                format.push_back(asciiLower(trimBlanks(f)));
            continue;
        }
        if (key != "dialogue")
            continue;
        // Once filled, this default stays for the following lines, since format is no longer
        // empty.
        if (format.empty()) // the usual SSA/ASS order
            format = {"layer",   "start",   "end",     "style",  "name",
                      "marginl", "marginr", "marginv", "effect", "text"};
        const std::vector<std::string> fields = splitFields(rest, format.size());
        TextCue cue;
        std::string marked, styleName;
        // One negative flag is shared by start and end, so either negative time produces the note.
        bool haveStart = false, haveEnd = false, negative = false;
        for (size_t i = 0; i < fields.size() && i < format.size(); ++i) {
            if (format[i] == "start")
                haveStart = parseAssTime(trimBlanks(fields[i]), cue.startMs, negative);
            else if (format[i] == "end")
                haveEnd = parseAssTime(trimBlanks(fields[i]), cue.endMs, negative);
            else if (format[i] == "style")
                styleName = trimBlanks(fields[i]);
            else if (format[i] == "text")
                marked = fields[i];
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!haveStart || !haveEnd) {
            notes.push_back(where + "a Dialogue line without a readable start and end time was skipped");
            ++skipped;
            continue;
        }
        if (negative)
            notes.push_back(where + "a negative time was read as 0:00:00.00");
        // Start 0:00:05.00 and end 0:00:05.00 gives "ends as it starts", and the line is skipped.
        // A negative start clamped to 0 is kept when the end comes later.
        if (cue.endMs <= cue.startMs) {
            notes.push_back(where + "a Dialogue line that ends " +
                            (cue.endMs < cue.startMs ? "before" : "as") + " it starts was skipped");
            ++skipped;
            continue;
        }
        AssStyle base;
        // An unknown style falls back to "Default", and failing that to AssStyle's defaults.
        auto it = styles.find(styleName);
        if (it == styles.end())
            it = styles.find("Default");
        if (it != styles.end())
            base = it->second;
        int brokenColours = 0;
        parseAssText(marked, base, cue.text, cue.styles, ignoredTags, &brokenColours);
        if (brokenColours > 0)
            notes.push_back(where + "a colour tag whose value is no colour was left out");
        out.push_back(std::move(cue));
    }
    // Any bracketed line counts, so a script with sections but no [Events] gets "holds no Dialogue
    // line" instead.
    if (!sawSection) {
        error = "not an ASS/SSA script: no [Script Info] or [Events] section";
        return false;
    }
    if (out.empty()) {
        error = skipped > 0 ? "none of its " + std::to_string(skipped) +
                                  " Dialogue lines has a readable start and end time"
                            : "the script holds no Dialogue line";
        return false;
    }
    if (warnings)
        warnings->insert(warnings->end(), notes.begin(), notes.end());
    // A stable sort keeps file order among cues that start at the same time.
    std::stable_sort(out.begin(), out.end(),
                     [](const TextCue& a, const TextCue& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux

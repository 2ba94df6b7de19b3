// GPAC's XML timed text form (.ttxt): a <TextStream> with one <TextSample sampleTime=...>
// per change of the shown text. A sample's text stays until the next sample's time.

#include "common/text_file.h"
#include "text/text_clock.h"
#include "text/text_encoding.h"
#include "text/text_tracks.h"

#include <algorithm>
#include <map>

namespace mp4mux {
namespace {

// How long the last sample shows when nothing after it says when it ends.
constexpr int64_t kLastSampleMs = 4000;

// One element tag as parseTag reads it; attribute values are already entity-decoded, and a
// repeated attribute keeps its last value.
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool selfClosing = false;
};

// Anything but blanks and XML punctuation belongs to a name, so a prefixed name such as xml:space
// is one key.
bool isNameChar(char c) {
    return !(c == ' ' || c == '\t' || c == '\n' || c == '/' || c == '>' || c == '=' || c == '"' || c == '\'');
}

// Parses the inside of "<...>" (without the angle brackets).
bool parseTag(const std::string& body, Tag& tag) {
    // A leading '/' marks a closing tag, and a name must follow. Then come key="value" pairs; a
    // '/' anywhere among them sets selfClosing, and a pair missing its '=' or quoted value fails
    // the whole tag.
    size_t i = 0;
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const size_t nameStart = i;
    while (i < body.size() && isNameChar(body[i]))
        ++i;
    tag.name = body.substr(nameStart, i - nameStart);
    if (tag.name.empty())
        return false;
    while (i < body.size()) {
        while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n'))
            ++i;
        if (i >= body.size())
            break;
        if (body[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        const size_t keyStart = i;
        while (i < body.size() && isNameChar(body[i]))
            ++i;
        const std::string key = body.substr(keyStart, i - keyStart);
        if (key.empty())
            return false;
        while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n'))
            ++i;
        if (i >= body.size() || body[i] != '=')
            return false;
        ++i;
        while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n'))
            ++i;
        if (i >= body.size() || (body[i] != '"' && body[i] != '\''))
            return false;
        const char quote = body[i++];
        // The value ends at the same quote that opened it, so the other kind may appear inside.
        const size_t end = body.find(quote, i);
        if (end == std::string::npos)
            return false;
        tag.attributes[key] = decodeXmlEntities(body.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

// The older "text" attribute form puts each line between single quotes: 'one''two'.
std::string textAttribute(const std::string& value) {
    // A value not starting with a quote is the text itself. Otherwise each quoted run becomes one
    // line and what lies between runs is skipped: "'one''two'" gives "one\ntwo"; an unmatched last
    // quote ends the text.
    if (value.empty() || value[0] != '\'')
        return value;
    std::string out;
    size_t i = 0;
    bool first = true;
    while (i < value.size()) {
        if (value[i] != '\'') {
            ++i;
            continue;
        }
        const size_t end = value.find('\'', i + 1);
        if (end == std::string::npos)
            break;
        if (!first)
            out += '\n';
        out += value.substr(i + 1, end - i - 1);
        first = false;
        i = end + 1;
    }
    return out;
}

// "ff 00 00 7f": red, green, blue and alpha as hexadecimal numbers.
bool parseColour(const std::string& value, uint32_t& rgba) {
    // Needs exactly four blank-separated tokens of one or two hex digits, the first going to the
    // top byte: "ff 00 00 7f" gives 0xFF00007F. rgba is written only on success, so callers keep
    // their default otherwise.
    uint32_t out = 0;
    int count = 0;
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == ' ' || value[i] == '\t') {
            ++i;
            continue;
        }
        const size_t end = std::min(value.find_first_of(" \t", i), value.size());
        const std::string digits = value.substr(i, end - i);
        if (count == 4 || digits.size() > 2 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        uint64_t byte = 0;
        parseUnsigned(digits, 16, byte);
        out = out << 8 | uint32_t(byte);
        ++count;
        i = end;
    }
    if (count != 4)
        return false;
    rgba = out;
    return true;
}

// A character offset from fromChar/toChar; what is missing or unreadable counts as 0, as
// a stretch that covers nothing is then left out.
uint16_t charOffset(const std::map<std::string, std::string>& attributes, const char* key) {
    const auto it = attributes.find(key);
    uint64_t value = 0;
    // More than nine characters is refused before parsing; larger values clamp to 0xFFFF, the
    // widest offset the records hold.
    if (it == attributes.end() || it->second.size() > 9 || !parseUnsigned(it->second, 10, value))
        return 0;
    return uint16_t(std::min<uint64_t>(value, 0xFFFF));
}

// Words in "styles" are split at single spaces and unknown ones ignored. fontSize takes 1 to 255;
// anything else keeps the default 18. An unreadable colour leaves the default opaque white.
TextStyle styleRecord(const std::map<std::string, std::string>& attributes) {
    TextStyle style;
    style.startChar = charOffset(attributes, "fromChar");
    style.endChar = charOffset(attributes, "toChar");
    const auto styles = attributes.find("styles");
    if (styles != attributes.end()) {
        size_t i = 0;
        const std::string& list = styles->second;
        while (i < list.size()) {
            const size_t end = std::min(list.find(' ', i), list.size());
            const std::string word = list.substr(i, end - i);
            if (word == "Bold")
                style.faceFlags |= TextStyle::kBold;
            else if (word == "Italic")
                style.faceFlags |= TextStyle::kItalic;
            else if (word == "Underlined")
                style.faceFlags |= TextStyle::kUnderline;
            i = end + 1;
        }
    }
    const auto size = attributes.find("fontSize");
    uint64_t points = 0;
    if (size != attributes.end() && parseUnsigned(size->second, 10, points, 0xFFFF)) {
        if (points > 0 && points <= 255)
            style.fontSize = uint8_t(points);
    }
    const auto colour = attributes.find("color");
    if (colour != attributes.end())
        parseColour(colour->second, style.colourRgba);
    return style;
}

// Records must come in text order without overlapping: sorted by their start, a record
// that starts inside the one before starts where that one ends.
template <typename Range> void inTextOrder(std::vector<Range>& ranges) {
    // Stable, so records with equal starts keep file order. Example: [0,5), [3,8), [4,5) become
    // [0,5) and [5,8); the third, moved to start 8, is empty and dropped, as is any record whose
    // offsets were missing (0,0).
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.startChar < b.startChar; });
    std::vector<Range> kept;
    for (Range r : ranges) {
        if (!kept.empty())
            r.startChar = std::max(r.startChar, kept.back().endChar);
        if (r.endChar > r.startChar)
            kept.push_back(r);
    }
    ranges.swap(kept);
}

// A time written as seconds ("12.5"), the other form sampleTime takes.
bool parseSeconds(const std::string& value, int64_t& ms) {
    // At most nine whole digits keep seconds*1000 within int64. The fraction is cut or padded to
    // three digits: "12.5" gives 12500, "1.2345" gives 1234; "12." and an empty whole part are
    // refused.
    const size_t dot = value.find('.');
    const std::string whole = value.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : value.substr(dot + 1);
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) ||
        (dot != std::string::npos && fraction.empty()))
        return false;
    int64_t fracMs = 0;
    for (size_t k = 0; k < 3; ++k)
        fracMs = fracMs * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    uint64_t seconds = 0;
    parseUnsigned(whole, 10, seconds);
    ms = int64_t(seconds) * 1000 + fracMs;
    return true;
}

// A piece of a sample's character data between two tags.
struct TextPiece {
    std::string text;
    bool layout = false; // only blanks and line breaks as written, no entity or CDATA
};

// The text of a sample from its pieces. Files lay their modifier elements out one to a
// line, so blank pieces beside them are layout, not text; and a line break that ends
// the text shows nothing but an empty line, so it goes too.
std::string sampleText(const std::vector<TextPiece>& pieces, bool hasChildren, bool preserve) {
    std::string text;
    for (const TextPiece& piece : pieces)
        if (!(hasChildren && piece.layout))
            text += piece.text;
    // Without xml:space="preserve", blanks and line breaks go from both ends. With it, trailing
    // blanks go only when they hold a line break: "a \n" gives "a", while "a  " stays as it is.
    if (!preserve)
        return trimBlanks(text, " \t\n");
    const size_t last = text.find_last_not_of(" \t\n");
    const size_t keep = last == std::string::npos ? 0 : last + 1;
    if (text.find('\n', keep) != std::string::npos)
        text.erase(keep);
    return text;
}

struct Sample {
    int64_t timeMs = 0;
    std::string text;
    std::vector<TextStyle> styles;
    TextEffects effects;
};

} // namespace

bool readTtxt(const std::string& path, std::vector<TextCue>& out, std::string& error) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    const std::string xml = decodeTextFile(bytes);
    // The 1-based line of pos, found by counting the LFs before it.
    auto lineAt = [&](size_t pos) {
        return "line " +
               std::to_string(1 + std::count(xml.begin(), xml.begin() + std::min(pos, xml.size()), '\n')) +
               ": ";
    };

    // State of the one open sample: hasTextAttribute means its text comes from the attribute and
    // character data is ignored; hasChildren makes blank pieces layout; pieces gathers character
    // data until </TextSample>.
    std::vector<Sample> samples;
    bool sawStream = false;
    bool inSample = false;
    bool preserve = false;
    bool hasTextAttribute = false;
    bool hasChildren = false;
    std::vector<TextPiece> pieces;
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const size_t next = xml.find('<', i);
            const size_t end = next == std::string::npos ? xml.size() : next;
            // Character data counts only inside an open sample; whether a piece is only blanks is
            // judged on the raw bytes, so an entity for a blank is not layout.
            if (inSample && !hasTextAttribute) {
                const std::string raw = xml.substr(i, end - i);
                pieces.push_back(
                    {decodeXmlEntities(raw), raw.find_first_not_of(" \t\n") == std::string::npos});
            }
            i = end;
            continue;
        }
        if (xml.compare(i, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", i + 4);
            if (end == std::string::npos) {
                error = lineAt(i) + "comment without its end";
                return false;
            }
            i = end + 3;
            continue;
        }
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            const size_t end = xml.find("]]>", i + 9);
            if (end == std::string::npos) {
                error = lineAt(i) + "CDATA section without its end";
                return false;
            }
            // CDATA is kept verbatim and never counts as layout, so blanks in it survive.
            if (inSample && !hasTextAttribute)
                pieces.push_back({xml.substr(i + 9, end - i - 9), false});
            i = end + 3;
            continue;
        }
        // Comments and CDATA are matched first, so this takes processing instructions and other
        // declarations, up to the first '>'.
        if (xml.compare(i, 2, "<?") == 0 || xml.compare(i, 2, "<!") == 0) {
            const size_t end = xml.find('>', i);
            if (end == std::string::npos) {
                error = lineAt(i) + "declaration without its end";
                return false;
            }
            i = end + 1;
            continue;
        }
        const size_t end = xml.find('>', i);
        Tag tag;
        if (end == std::string::npos || !parseTag(xml.substr(i + 1, end - i - 1), tag)) {
            error = lineAt(i) + "malformed XML tag";
            return false;
        }
        // The first tag decides whether this is TTXT at all; after it, tags outside a sample, such
        // as a header, are ignored.
        if (!sawStream) {
            if (tag.name != "TextStream" || tag.closing) {
                error = "not a TTXT file: it does not start with <TextStream>";
                return false;
            }
            sawStream = true;
        } else if (tag.name == "TextSample" && !tag.closing) {
            const auto timeIt = tag.attributes.find("sampleTime");
            int64_t ms = 0;
            // sampleTime may be a clock time or plain seconds; neither gives an error naming the
            // line.
            if (timeIt == tag.attributes.end() ||
                !(parseClockTime(timeIt->second, ".", ms) || parseSeconds(timeIt->second, ms))) {
                error = lineAt(i) + "TextSample without a valid sampleTime (hh:mm:ss.mmm)";
                return false;
            }
            samples.push_back(Sample{ms, {}, {}, {}});
            const auto textIt = tag.attributes.find("text");
            hasTextAttribute = textIt != tag.attributes.end();
            if (hasTextAttribute)
                samples.back().text = textAttribute(textIt->second);
            const auto spaceIt = tag.attributes.find("xml:space");
            preserve = spaceIt != tag.attributes.end() && spaceIt->second == "preserve";
            const auto colourIt = tag.attributes.find("highlightColor");
            TextEffects& effects = samples.back().effects;
            // The colour counts only when it parses; otherwise the highlight is left to the
            // player's own way.
            effects.hasHighlightColour =
                colourIt != tag.attributes.end() && parseColour(colourIt->second, effects.highlightRgba);
            pieces.clear();
            hasChildren = false;
            // A self-closing sample has no character data: its text is the attribute's or empty.
            inSample = !tag.selfClosing;
        } else if (tag.name == "TextSample" && tag.closing && inSample) {
            Sample& sample = samples.back();
            // Closing builds the text from the pieces and puts each kind of range in text order.
            if (!hasTextAttribute)
                sample.text = sampleText(pieces, hasChildren, preserve);
            inTextOrder(sample.styles);
            inTextOrder(sample.effects.highlights);
            inTextOrder(sample.effects.blinks);
            inSample = false;
        } else if (inSample) {
            // Any other tag inside, opening or closing, makes blank pieces layout.
            hasChildren = true;
            Sample& sample = samples.back();
            // Other modifiers (text box, hyperlink, karaoke) and closing tags change nothing
            // a tx3g track here shows.
            if (!tag.closing && tag.name == "Style") {
                sample.styles.push_back(styleRecord(tag.attributes));
            } else if (!tag.closing && (tag.name == "Highlight" || tag.name == "Blinking")) {
                (tag.name == "Highlight" ? sample.effects.highlights : sample.effects.blinks)
                    .push_back(TextRange{charOffset(tag.attributes, "fromChar"),
                                         charOffset(tag.attributes, "toChar")});
            }
        }
        i = end + 1;
    }
    if (!sawStream) {
        error = "not a TTXT file: it does not start with <TextStream>";
        return false;
    }
    if (inSample) {
        error = "the last TextSample has no closing </TextSample>";
        return false;
    }

    // Stable, so samples at one time keep file order and only the last of them can show: the
    // earlier ones get endMs equal to their start and are dropped. Example: "Hi" at 1000 and an
    // empty sample at 3000 give one cue 1000-3000; a lone last sample shows 4000 ms.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const Sample& a, const Sample& b) { return a.timeMs < b.timeMs; });
    for (size_t k = 0; k < samples.size(); ++k) {
        // An empty sample only clears the screen: it ends the one before and shows nothing.
        if (samples[k].text.empty())
            continue;
        const int64_t endMs =
            k + 1 < samples.size() ? samples[k + 1].timeMs : samples[k].timeMs + kLastSampleMs;
        if (endMs <= samples[k].timeMs)
            continue; // replaced at the same instant
        out.push_back(TextCue{samples[k].timeMs, endMs, samples[k].text, std::move(samples[k].styles),
                              std::move(samples[k].effects)});
    }
    return true;
}

} // namespace mp4mux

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

// Replaces the predefined entities and character references; anything else stays as written.
std::string decodeEntities(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 12) {
            out += s[i++];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        static const std::map<std::string, char> kNamed = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        auto it = kNamed.find(name);
        if (it != kNamed.end()) {
            out += it->second;
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of(allowed) != std::string::npos) {
                out += s[i++];
                continue;
            }
            const unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
            // NUL and values past Unicode are no characters either.
            appendUtf8(out, cp == 0 || cp > 0x10FFFF ? 0xFFFD : uint32_t(cp));
        } else {
            out += s[i++];
            continue;
        }
        i = semi + 1;
    }
    return out;
}

struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool selfClosing = false;
};

bool isNameChar(char c) {
    return !(c == ' ' || c == '\t' || c == '\n' || c == '/' || c == '>' || c == '=' || c == '"' || c == '\'');
}

// Parses the inside of "<...>" (without the angle brackets).
bool parseTag(const std::string& body, Tag& tag) {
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
        const size_t end = body.find(quote, i);
        if (end == std::string::npos)
            return false;
        tag.attributes[key] = decodeEntities(body.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

// The older "text" attribute form puts each line between single quotes: 'one''two'.
std::string textAttribute(const std::string& value) {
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

struct Sample {
    int64_t timeMs = 0;
    std::string text;
};

} // namespace

bool readTtxt(const std::string& path, std::vector<TextCue>& out, std::string& error) {
    out.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, error))
        return false;
    const std::string xml = decodeTextFile(bytes);
    auto lineAt = [&](size_t pos) {
        return "line " +
               std::to_string(1 + std::count(xml.begin(), xml.begin() + std::min(pos, xml.size()), '\n')) +
               ": ";
    };

    std::vector<Sample> samples;
    bool sawStream = false;
    bool inSample = false;
    bool preserve = false;
    bool hasTextAttribute = false;
    std::string content;
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const size_t next = xml.find('<', i);
            const size_t end = next == std::string::npos ? xml.size() : next;
            if (inSample && !hasTextAttribute)
                content += decodeEntities(xml.substr(i, end - i));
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
            if (inSample && !hasTextAttribute)
                content += xml.substr(i + 9, end - i - 9);
            i = end + 3;
            continue;
        }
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
        if (!sawStream) {
            if (tag.name != "TextStream" || tag.closing) {
                error = "not a TTXT file: it does not start with <TextStream>";
                return false;
            }
            sawStream = true;
        } else if (tag.name == "TextSample" && !tag.closing) {
            const auto timeIt = tag.attributes.find("sampleTime");
            int64_t ms = 0;
            if (timeIt == tag.attributes.end() || !parseClockTime(timeIt->second, ".", ms)) {
                error = lineAt(i) + "TextSample without a valid sampleTime (hh:mm:ss.mmm)";
                return false;
            }
            samples.push_back(Sample{ms, {}});
            const auto textIt = tag.attributes.find("text");
            hasTextAttribute = textIt != tag.attributes.end();
            if (hasTextAttribute)
                samples.back().text = textAttribute(textIt->second);
            const auto spaceIt = tag.attributes.find("xml:space");
            preserve = spaceIt != tag.attributes.end() && spaceIt->second == "preserve";
            content.clear();
            inSample = !tag.selfClosing;
        } else if (tag.name == "TextSample" && tag.closing && inSample) {
            if (!hasTextAttribute)
                samples.back().text = preserve ? content : trimBlanks(content, " \t\n");
            inSample = false;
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
        out.push_back(TextCue{samples[k].timeMs, endMs, samples[k].text});
    }
    return true;
}

} // namespace mp4mux

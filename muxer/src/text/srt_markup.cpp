// The markup people put in SRT cues: HTML-like <b>, <i>, <u> and <font color> tags and
// ASS override blocks. The first become style runs of the tx3g sample; the rest, which
// tx3g cannot show, are taken out so they do not appear as literal characters.

#include "text/text_encoding.h"
#include "text/text_tracks.h"

#include <algorithm>
#include <cctype>

namespace mp4mux {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// "#RRGGBB", "RRGGBB", "#RGB" or one of the sixteen basic colour names, as RGBA.
bool parseFontColour(const std::string& value, uint32_t& rgba) {
    static const struct {
        const char* name;
        uint32_t rgb;
    } kNames[] = {{"black", 0x000000},   {"silver", 0xC0C0C0},  {"gray", 0x808080},  {"grey", 0x808080},
                  {"white", 0xFFFFFF},   {"maroon", 0x800000},  {"red", 0xFF0000},   {"purple", 0x800080},
                  {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF}, {"green", 0x008000}, {"lime", 0x00FF00},
                  {"olive", 0x808000},   {"yellow", 0xFFFF00},  {"navy", 0x000080},  {"blue", 0x0000FF},
                  {"teal", 0x008080},    {"aqua", 0x00FFFF},    {"cyan", 0x00FFFF},  {"orange", 0xFFA500}};
    const std::string v = asciiLower(value);
    for (const auto& n : kNames) {
        if (v == n.name) {
            rgba = n.rgb << 8 | 0xFF;
            return true;
        }
    }
    std::string hex = v[0] == '#' ? v.substr(1) : v;
    if (hex.empty() || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    if (hex.size() == 3)
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    uint64_t rgb = 0;
    if (hex.size() != 6 || !parseUnsigned(hex, 16, rgb))
        return false;
    rgba = uint32_t(rgb) << 8 | 0xFF;
    return true;
}

// The value of the color attribute inside a <font ...> tag, if it has one.
bool fontColour(const std::string& inner, uint32_t& rgba) {
    const std::string low = asciiLower(inner);
    const size_t key = low.find("color");
    if (key == std::string::npos)
        return false;
    size_t p = low.find_first_not_of(" \t", key + 5);
    if (p == std::string::npos || low[p] != '=')
        return false;
    p = low.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos)
        return false;
    size_t end;
    if (low[p] == '"' || low[p] == '\'') {
        end = low.find(low[p], p + 1);
        ++p;
    } else {
        end = low.find_first_of(" \t", p);
    }
    if (end == std::string::npos)
        end = low.size();
    return parseFontColour(inner.substr(p, end - p), rgba);
}

struct StyleState {
    uint8_t faceFlags = 0;
    uint32_t colourRgba = kWhite;
    bool plain() const { return faceFlags == 0 && colourRgba == kWhite; }
    bool operator!=(const StyleState& o) const {
        return faceFlags != o.faceFlags || colourRgba != o.colourRgba;
    }
};

class RunBuilder {
  public:
    explicit RunBuilder(std::vector<TextStyle>& out) : out_(out) {}

    // Called before each character is written with the style it takes.
    void character(const StyleState& state) {
        if (state != current_) {
            close();
            current_ = state;
            start_ = index_;
        }
        ++index_;
    }
    void close() {
        // tx3g offsets have 16 bits; a run past them cannot be described.
        if (!current_.plain() && index_ > start_ && start_ < 0xFFFF)
            out_.push_back(TextStyle{uint16_t(start_), uint16_t(std::min<size_t>(index_, 0xFFFF)),
                                     current_.faceFlags, current_.colourRgba});
        start_ = index_;
    }

  private:
    std::vector<TextStyle>& out_;
    StyleState current_;
    size_t start_ = 0;
    size_t index_ = 0;
};

} // namespace

size_t utf8Length(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

void parseSrtMarkup(const std::string& marked, std::string& text, std::vector<TextStyle>& styles) {
    text.clear();
    styles.clear();
    int bold = 0, italic = 0, underline = 0;
    std::vector<uint32_t> colours; // one entry per open <font>, the colour it leaves in force
    RunBuilder runs(styles);
    size_t i = 0;
    while (i < marked.size()) {
        const char c = marked[i];
        if (c == '<') {
            const size_t close = marked.find('>', i);
            if (close != std::string::npos) {
                std::string inner = marked.substr(i + 1, close - i - 1);
                const bool closing = !inner.empty() && inner[0] == '/';
                if (closing)
                    inner.erase(0, 1);
                const std::string name = asciiLower(inner.substr(0, inner.find_first_of(" \t")));
                int* counter = name == "b"   ? &bold
                               : name == "i" ? &italic
                               : name == "u" ? &underline
                                             : nullptr;
                if (counter) {
                    // A stray closing tag changes nothing.
                    *counter = closing ? std::max(0, *counter - 1) : *counter + 1;
                    i = close + 1;
                    continue;
                }
                if (name == "font") {
                    if (closing) {
                        if (!colours.empty())
                            colours.pop_back();
                    } else {
                        uint32_t rgba = colours.empty() ? kWhite : colours.back();
                        fontColour(inner, rgba);
                        colours.push_back(rgba);
                    }
                    i = close + 1;
                    continue;
                }
                if (name == "s") { // tx3g has no strike-through
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == '{' && i + 1 < marked.size() && marked[i + 1] == '\\') {
            const size_t close = marked.find('}', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) {
            StyleState state;
            state.faceFlags = uint8_t((bold ? TextStyle::kBold : 0) | (italic ? TextStyle::kItalic : 0) |
                                      (underline ? TextStyle::kUnderline : 0));
            state.colourRgba = colours.empty() ? kWhite : colours.back();
            runs.character(state);
        }
        text += c;
        ++i;
    }
    runs.close();
}

} // namespace mp4mux

// 3GPP timed text (tx3g) sample entry and samples, in the form FFmpeg's mov_text
// codec carries them: extradata is the sample entry after its data reference index.

#include "text/text_tracks.h"

#include <algorithm>

namespace mp4mux {

std::vector<uint8_t> tx3gSampleDescription() {
    return {
        0x00, 0x00, 0x00, 0x00,             // display flags
        0x01,                               // horizontal justification: centred
        0xFF,                               // vertical justification: bottom
        0x00, 0x00, 0x00, 0x00,             // background colour RGBA: transparent
        0x00, 0x00, 0x00, 0x00,             // default text box top, left,
        0x00, 0x00, 0x00, 0x00,             //   bottom, right: the whole track area
        0x00, 0x00, 0x00, 0x00,             // style record: start and end character
        0x00, 0x01,                         //   font id 1
        0x00,                               //   face style: plain
        0x12,                               //   font size 18
        0xFF, 0xFF, 0xFF, 0xFF,             //   text colour RGBA: opaque white
        0x00, 0x00, 0x00, 0x12,             // font table box size
        'f',  't',  'a',  'b',  0x00, 0x01, //   one entry
        0x00, 0x01,                         //   font id 1
        0x05, 'S',  'e',  'r',  'i',  'f',
    };
}

std::vector<uint8_t> tx3gSample(const std::string& text, const std::vector<TextStyle>& styles,
                                const TextEffects& effects) {
    size_t length = text.size();
    if (length > 0xFFFF) {
        // The length field has 16 bits; cut at a character boundary, not inside one.
        length = 0xFFFF;
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::vector<uint8_t> sample;
    sample.reserve(length + 2);
    sample.push_back(static_cast<uint8_t>(length >> 8));
    sample.push_back(static_cast<uint8_t>(length & 0xFF));
    sample.insert(sample.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));

    // Records count characters; stretches past a cut text are shortened or left out.
    const size_t characters = utf8Length(text.substr(0, length));
    auto fits = [characters](uint16_t start, uint16_t& end) {
        if (start >= characters || end <= start)
            return false;
        end = uint16_t(std::min<size_t>(end, characters));
        return true;
    };
    auto put16 = [&sample](size_t v) {
        sample.push_back(static_cast<uint8_t>(v >> 8));
        sample.push_back(static_cast<uint8_t>(v & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    auto boxHeader = [&](uint32_t size, const char* type) {
        put32(size);
        sample.insert(sample.end(), type, type + 4);
    };

    std::vector<TextStyle> kept;
    for (TextStyle style : styles)
        if (fits(style.startChar, style.endChar))
            kept.push_back(style);
    if (!kept.empty()) {
        boxHeader(uint32_t(10 + 12 * kept.size()), "styl");
        put16(kept.size());
        for (const TextStyle& style : kept) {
            put16(style.startChar);
            put16(style.endChar);
            put16(1); // font id, as in the sample description
            sample.push_back(style.faceFlags);
            sample.push_back(style.fontSize);
            put32(style.colourRgba);
        }
    }

    bool highlighted = false;
    for (TextRange range : effects.highlights) {
        if (!fits(range.startChar, range.endChar))
            continue;
        boxHeader(12, "hlit");
        put16(range.startChar);
        put16(range.endChar);
        highlighted = true;
    }
    if (highlighted && effects.hasHighlightColour) {
        boxHeader(12, "hclr");
        put32(effects.highlightRgba);
    }
    for (TextRange range : effects.blinks) {
        if (!fits(range.startChar, range.endChar))
            continue;
        boxHeader(12, "blnk");
        put16(range.startChar);
        put16(range.endChar);
    }
    return sample;
}

} // namespace mp4mux

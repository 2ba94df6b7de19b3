// 3GPP timed text (tx3g) sample entry and samples, in the form FFmpeg's mov_text
// codec carries them: extradata is the sample entry after its data reference index.

#include "text/text_tracks.h"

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

std::vector<uint8_t> tx3gSample(const std::string& text) {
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
    return sample;
}

} // namespace mp4mux

#pragma once

// Text-based inputs of the muxer: OGG chapter text, SRT and TTXT subtitles, VobSub
// (.idx + .sub), and the chapter dump. Each reader turns a file into plain data; the
// mux pipeline turns that data into tracks.

#include <cstdint>
#include <string>
#include <vector>

namespace mp4mux {

struct ChapterEntry {
    int64_t startMs = 0;
    std::string name; // UTF-8
};

// OGG chapter text: CHAPTERnn=hh:mm:ss.mmm / CHAPTERnnNAME=name lines, UTF-8 with or
// without a byte order mark, LF or CRLF. Returns false with a one-line reason.
bool parseOggChapters(const std::string& text, std::vector<ChapterEntry>& out, std::string& error,
                      double fps = 0);
// The same form back: "CHAPTERnn=hh:mm:ss.mmm" and "CHAPTERnnNAME=name" lines.
std::string formatOggChapters(const std::vector<ChapterEntry>& chapters);

// The chapters of an MP4 (chapter track or chapter list, without duplicates) or MKV.
bool readContainerChapters(const std::string& path, std::vector<ChapterEntry>& out, std::string& error);

// "-dump-chap-ogg": writes the chapters of inPath to outPath. A file without chapters
// writes nothing, says so on stderr and returns 0. Returns the process exit status.
int dumpChaptersOgg(const std::string& inPath, const std::string& outPath);

// A run of styled text inside a cue or sample. Offsets count characters (code points),
// not bytes, as tx3g style records do; endChar is one past the last styled character.
struct TextStyle {
    uint16_t startChar = 0;
    uint16_t endChar = 0;
    uint8_t faceFlags = 0;            // kBold | kItalic | kUnderline
    uint32_t colourRgba = 0xFFFFFFFF; // opaque white unless a colour is given
    uint8_t fontSize = kDefaultFontSize;

    static constexpr uint8_t kBold = 1;
    static constexpr uint8_t kItalic = 2;
    static constexpr uint8_t kUnderline = 4;
    static constexpr uint8_t kDefaultFontSize = 18; // the size the sample description gives

    bool operator==(const TextStyle& o) const {
        return startChar == o.startChar && endChar == o.endChar && faceFlags == o.faceFlags &&
               colourRgba == o.colourRgba && fontSize == o.fontSize;
    }
};

// A stretch of characters, counted as in TextStyle.
struct TextRange {
    uint16_t startChar = 0;
    uint16_t endChar = 0;
    bool operator==(const TextRange& o) const { return startChar == o.startChar && endChar == o.endChar; }
};

// What a sample may ask for besides styles: highlighted stretches (in the highlight
// colour when one is given, else the player's own way) and blinking ones.
struct TextEffects {
    std::vector<TextRange> highlights = {}; // in text order, not overlapping
    std::vector<TextRange> blinks = {};     // in text order, not overlapping
    bool hasHighlightColour = false;
    uint32_t highlightRgba = 0;

    bool empty() const { return highlights.empty() && blinks.empty(); }
    bool operator==(const TextEffects& o) const {
        return highlights == o.highlights && blinks == o.blinks &&
               hasHighlightColour == o.hasHighlightColour &&
               (!hasHighlightColour || highlightRgba == o.highlightRgba);
    }
};

// One timed text cue.
struct TextCue {
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::string text;                   // UTF-8, lines separated by "\n"
    std::vector<TextStyle> styles = {}; // in text order, not overlapping
    TextEffects effects = {};
};

// SRT markup (<b>, <i>, <u>, <font color="...">, nested or left open; other tags such
// as <s> and ASS override blocks like {\an8} are dropped) to plain text and style runs.
void parseSrtMarkup(const std::string& marked, std::string& text, std::vector<TextStyle>& styles);

// Number of characters (code points) in UTF-8 text.
size_t utf8Length(const std::string& text);

// SRT; text that is not UTF-8 is detected (UTF-16 with a byte order mark, else
// Windows-1252) or refused with a clear reason.
bool readSrt(const std::string& path, std::vector<TextCue>& out, std::string& error);
// TTXT (GPAC's XML timed text form): each sample's text, its styles, highlighted and
// blinking stretches.
bool readTtxt(const std::string& path, std::vector<TextCue>& out, std::string& error);

// The sample description payload of a tx3g track (what follows the sample entry's
// data reference index), as FFmpeg's mov_text codec takes it in extradata.
std::vector<uint8_t> tx3gSampleDescription();
// One tx3g sample: 16-bit big-endian text length and the UTF-8 text, then a style box
// ("styl") when the text has styled runs, and a box per highlighted ("hlit", with the
// colour in "hclr") or blinking ("blnk") stretch.
std::vector<uint8_t> tx3gSample(const std::string& text, const std::vector<TextStyle>& styles = {},
                                const TextEffects& effects = {});

struct VobSubPacket {
    int64_t startMs = 0;
    int64_t durationMs = 0;    // the last one keeps its own duration
    std::vector<uint8_t> data; // one complete subpicture (SPU)
};

struct VobSubTrack {
    int width = 720;
    int height = 576;
    std::string idxHeader; // the .idx header text FFmpeg's dvdsub codec takes as extradata
    std::string language;  // two-letter code from the .idx "id:" line, if any
    std::vector<VobSubPacket> packets;
};

// .idx with its .sub beside it (the first stream of the .idx).
bool readVobSub(const std::string& idxPath, VobSubTrack& out, std::string& error);

} // namespace mp4mux

#pragma once

// Subtitle forms beyond SRT and TTXT: ASS/SSA scripts, WebVTT and MicroDVD. Each reader
// turns a file (or, for tracks inside other containers, one event) into timed cues
// with tx3g style runs; what tx3g cannot show is left out.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/text_tracks.h"

namespace mp4mux {

// One [V4+ Styles] / [V4 Styles] entry, as far as tx3g can show it.
struct AssStyle {
    uint8_t faceFlags = 0;
    uint32_t colourRgba = 0xFFFFFFFF; // primary colour
};

// The script's styles by name, from its header (the whole file, or the header a
// Matroska ASS track keeps as codec data). A colour that is no colour is left out, with
// a warning naming its line when `warnings` is given.
std::map<std::string, AssStyle> parseAssStyles(const std::string& header,
                                               std::vector<std::string>* warnings = nullptr);

// One event's text with its override blocks: bold, italic, underline and primary
// colour become style runs, \N and \n line breaks, \h a no-break space; positioning,
// karaoke, drawing and the other tags are dropped and counted in ignoredTags. A colour
// tag whose value is no colour changes nothing and is counted in brokenColours.
void parseAssText(const std::string& marked, const AssStyle& base, std::string& text,
                  std::vector<TextStyle>& styles, int& ignoredTags, int* brokenColours = nullptr);

// A Matroska ASS packet ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text")
// to its text and styles.
void parseAssPacket(const std::string& packet, const std::map<std::string, AssStyle>& styles,
                    std::string& text, std::vector<TextStyle>& runs, int& ignoredTags);

// An .ass/.ssa file: every Dialogue line of [Events]. Text that is not UTF-8 is
// decoded as for SRT. Times are read as players read them, "0:00:04.56" or
// "0:00:04:56"; a negative time counts as 0. As players do, a Dialogue line whose times
// cannot be read, or that ends before it starts, is skipped, and a colour that is no
// colour is left out: each with a warning naming its line. False, with the reason, when
// the file is no script or no Dialogue line is left.
bool readAss(const std::string& path, std::vector<TextCue>& out, int& ignoredTags, std::string& error,
             std::vector<std::string>* warnings = nullptr);

// WebVTT cue text: <b>, <i>, <u> and <c.colour> to style runs; voice, language, ruby and
// timestamp tags dropped with their text kept; entities decoded.
void parseWebVttMarkup(const std::string& marked, std::string& text, std::vector<TextStyle>& styles);

// A .vtt file, read by the WebVTT parsing rules browsers follow: a BOM, CR, LF or CRLF
// line ends, a header (which a cue may follow without a blank line), NOTE, STYLE and
// REGION blocks, cue identifiers and settings. A block whose cue timing line cannot be
// read is skipped with a warning naming its line, as browsers skip it; so is a cue that
// ends before it starts, which browsers never show. False, with the reason, when the
// file is not WebVTT or no cue is left.
bool readWebVtt(const std::string& path, std::vector<TextCue>& out, std::string& error,
                std::vector<std::string>* warnings = nullptr);

// A MicroDVD cue, timed in frames.
struct FrameCue {
    int64_t startFrame = 0;
    int64_t endFrame = 0; // -1: until the next cue
    std::string text;
    std::vector<TextStyle> styles;
};

// A MicroDVD .sub file: "{start}{end}text" lines, "|" between lines, {y:b/i/u} and
// {c:$BBGGRR} to styles. A first cue "{1}{1}23.976" (or at frame 0) states the frame
// rate: rateText holds it then and the cue is not returned.
bool readMicroDvd(const std::string& path, std::vector<FrameCue>& out, std::string& rateText,
                  std::string& error);

// Whether a file's first text line is a MicroDVD cue ("{N}{M}...").
bool looksLikeMicroDvd(const std::string& path);

} // namespace mp4mux

// ASS/SSA, WebVTT and MicroDVD text and Matroska XML chapters, read directly: the text
// kept, the style runs made, the tags left out and the faults refused with their place.
#include "muxer/support/text_test_util.h"
#include "text/matroska_chapters.h"
#include "text/subtitle_formats.h"

#include <gtest/gtest.h>

namespace {

using namespace texttest;
using mp4mux::TextStyle;

// Style flags as bit masks, and the opaque white that a run carries when no colour is set. Colours
// are RGBA with alpha in the low byte, as red 0xFF0000FF shows.
constexpr uint8_t kB = TextStyle::kBold, kI = TextStyle::kItalic, kU = TextStyle::kUnderline;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// parseAssText turns one marked ASS line into plain text, style runs {start, end, flags, colour}
// and a count of tags it does not carry over. Runs cover only text that differs from plain white,
// with end exclusive, so "x{\i1}yy{\i0}z" gives "xyyz" and italic over 1 to 3. \N and \n break the
// line and \h becomes the no-break space C2 A0.
TEST(TextSubtitleForms, AssOverrideTags) {
    const mp4mux::AssStyle plain;
    // A base style that is bold red, so text without tags still gets runs and \r must return to it
    // rather than to plain.
    const mp4mux::AssStyle redBold{kB, 0xFF0000FF};
    const struct {
        const char* label;
        mp4mux::AssStyle base;
        std::string marked;
        std::string text;
        std::vector<TextStyle> styles;
        // Tags left out are counted: \pos, \fad, \clip and \t make 4. Drawing mode counts \p1 and
        // \p0 as 2 and drops the drawing commands between them, and \k and \kf make 2. A brace
        // block with no backslash is a comment and counts 0.
        int ignored;
    } cases[] = {
        {"plain text, hard and soft breaks, no-break space",
         plain,
         "a\\Nb\\nc\\hd",
         "a\nb\nc\xC2\xA0"
         "d",
         {},
         0},
        {"italic on and off", plain, "x{\\i1}yy{\\i0}z", "xyyz", {{1, 3, kI, kWhite}}, 0},
        {"bold by weight, underline, colour in BGR",
         plain,
         "{\\b700\\u1\\c&H00FF00&}go",
         "go",
         {{0, 2, uint8_t(kB | kU), 0x00FF00FF}},
         0},
        {"the line's style, reset by \\r",
         redBold,
         "ab{\\b0}c{\\r}d",
         "abcd",
         {{0, 2, kB, 0xFF0000FF}, {2, 3, 0, 0xFF0000FF}, {3, 4, kB, 0xFF0000FF}},
         0},
        {"positioning, fades and clips counted, arguments with backslashes kept together",
         plain,
         "{\\pos(1,2)\\fad(10,10)\\clip(m 0 0 l 1 1)\\t(0,100,\\fs20)}hi",
         "hi",
         {},
         4},
        {"drawing dropped with its commands", plain, "a{\\p1}m 0 0 l 10 10{\\p0}b", "ab", {}, 2},
        {"karaoke counted", plain, "{\\k20}ka{\\kf30}ra", "kara", {}, 2},
        {"comment blocks vanish uncounted", plain, "{a note}text", "text", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text;
        std::vector<TextStyle> styles;
        int ignored = 0;
        // ignored starts at 0 for each case, so the expected count is what this one call leaves.
        mp4mux::parseAssText(c.marked, c.base, text, styles, ignored);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(styles, c.styles);
        EXPECT_EQ(ignored, c.ignored);
    }
}

// An SSA v4 script. Its Default style has Bold 0 and Italic -1, so italic is on, and its decimal
// PrimaryColour 255 is read as red 0xFF0000FF. 0:00:02.50 is in centiseconds, giving 2500 ms. The
// comma stays in the text because Text is the last field. The run ends at 8, the count of
// characters in "café, ok", not its 9 UTF-8 bytes.
TEST(TextSubtitleForms, AssFilesAndTheirFaults) {
    TempDir dir;
    const std::string header =
        "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
        "BackColour, Bold, Italic\n"
        "Style: Default,Arial,20,255,0,0,0,0,-1\n\n[Events]\n"
        "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // SSA v4: decimal colours (255 is red), "Marked=" events, Windows-1252 text.
    writeFile(dir.file("a.ssa"),
              header + "Dialogue: Marked=0,0:00:01.00,0:00:02.50,Default,,0,0,0,,caf\xE9, ok\n");
    std::vector<mp4mux::TextCue> cues;
    int ignored = 0;
    std::string error;
    ASSERT_TRUE(mp4mux::readAss(dir.file("a.ssa"), cues, ignored, error)) << error;
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].startMs, 1000);
    EXPECT_EQ(cues[0].endMs, 2500);
    EXPECT_EQ(cues[0].text, "caf\xC3\xA9, ok");
    EXPECT_EQ(cues[0].styles, (std::vector<TextStyle>{{0, 8, kI, 0xFF0000FF}}));

    // A file with no script sections at all is refused.
    writeFile(dir.file("none.ass"), "just text\n");
    EXPECT_FALSE(mp4mux::readAss(dir.file("none.ass"), cues, ignored, error));
}

// Times and colours in the forms players accept; what they skip is skipped with a
// warning naming its line, and a script with nothing left is refused with the reason.
TEST(TextSubtitleForms, AssTimesAndColoursAsPlayersReadThem) {
    const std::string head = "[Script Info]\n[V4+ Styles]\nFormat: Name, PrimaryColour\n"; // lines 1-3
    const std::string events = "[Events]\nFormat: Start, End, Style, Text\n";              // then 2 more
    const struct {
        const char* label;
        std::string script;
        std::vector<std::pair<int64_t, int64_t>> times;
        // The Default style stays plain white and makes no run. So only the Red cue adds a colour,
        // and &H0000FF& read as BGR gives 0xFF0000FF. Its broken {\c&-&} tag is dropped, leaving
        // the style's red.
        std::vector<uint32_t> colours; // of each cue's first style run, none when plain white
        std::vector<std::string> warnings;
        // A refusal brings no warnings here. Its reason, including a count of the Dialogue lines
        // tried, is the error itself.
        std::string error;
    } cases[] = {
        {"a colon before the centiseconds",
         head + events + "Dialogue: 0:00:04:56,0:00:08:90,Default,x\n",
         {{4560, 8900}},
         {},
         {},
         {}},
        {"negative times count as 0",
         head + events +
             "Dialogue: -0:00:01.00,0:00:02.00,Default,x\nDialogue: 0:00:03.00,0:00:04.00,Default,y\n",
         {{0, 2000}, {3000, 4000}},
         {},
         {"line 6: a negative time was read as 0:00:00.00"},
         {}},
        {"a broken colour in a style or a tag is left out, not fatal",
         head + "Style: Default,&-&\nStyle: Red,&H0000FF&\n" + events +
             "Dialogue: 0:00:01.00,0:00:02.00,Default,x\nDialogue: 0:00:03.00,0:00:04.00,Red,{\\c&-&}y\n",
         {{1000, 2000}, {3000, 4000}},
         {0xFF0000FF},
         {"line 4: the colour \"&-&\" is no colour; the style keeps white",
          "line 9: a colour tag whose value is no colour was left out"},
         {}},
        {"unreadable times and empty durations skip their line",
         head + events +
             "Dialogue: soon,0:00:01.00,Default,a\nDialogue: 0:00:02.00,0:00:01.00,Default,b\n"
             "Dialogue: 0:00:03.00,0:00:03.00,Default,c\nDialogue: 0:00:05.00,0:00:06.00,Default,d\n",
         {{5000, 6000}},
         {},
         {"line 6: a Dialogue line without a readable start and end time was skipped",
          "line 7: a Dialogue line that ends before it starts was skipped",
          "line 8: a Dialogue line that ends as it starts was skipped"},
         {}},
        {"nothing readable is refused",
         head + events + "Dialogue: 0,0:00:01.00,soon,Default,x\n",
         {},
         {},
         {},
         "none of its 1 Dialogue lines has a readable start and end time"},
        {"no Dialogue line at all", head + events, {}, {}, {}, "the script holds no Dialogue line"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(dir.file("a.ass"), c.script);
        std::vector<mp4mux::TextCue> cues;
        std::vector<std::string> warnings;
        int ignored = 0;
        std::string error;
        // readAss takes an optional list for warnings, and it must return true exactly when the
        // case expects no error.
        EXPECT_EQ(mp4mux::readAss(dir.file("a.ass"), cues, ignored, error, &warnings), c.error.empty());
        EXPECT_EQ(error, c.error);
        std::vector<std::pair<int64_t, int64_t>> times;
        std::vector<uint32_t> colours;
        for (const mp4mux::TextCue& cue : cues) {
            times.emplace_back(cue.startMs, cue.endMs);
            if (!cue.styles.empty())
                colours.push_back(cue.styles[0].colourRgba);
        }
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// parseWebVttMarkup removes tags and decodes entities. Voice, timestamp and ruby tags are dropped,
// but the text inside <rt> is kept. Nested <b><i> gives a run with both flags. The class "yellow"
// sets 0xFFFF00FF while "bg_blue" adds nothing, and an unclosed <u> runs to the end.
TEST(TextSubtitleForms, WebVttMarkup) {
    const struct {
        const char* marked;
        std::string text;
        std::vector<TextStyle> styles;
    } cases[] = {
        {"<v Ann>Hi</v> &amp; bye", "Hi & bye", {}},
        {"<b>a<i>b</i></b>c", "abc", {{0, 1, kB, kWhite}, {1, 2, uint8_t(kB | kI), kWhite}}},
        {"<c.yellow.bg_blue>y</c><u>u", "yu", {{0, 1, 0, 0xFFFF00FF}, {1, 2, kU, kWhite}}},
        {"<00:00:01.000>karaoke <ruby>k<rt>x</rt></ruby>", "karaoke kx", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        std::string text;
        std::vector<TextStyle> styles;
        mp4mux::parseWebVttMarkup(c.marked, text, styles);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(styles, c.styles);
    }
}

// The blocks as the WebVTT parsing rules of browsers split and read them: what fails is
// skipped with one warning naming its line, the rest kept.
TEST(TextSubtitleForms, WebVttBlocksAsBrowsersReadThem) {
    // The shared end of the warning for a timing line that cannot be read. A refusal wraps the
    // first such warning in parentheses after the cue count.
    const char* skipped =
        "\" cannot be read (expected \"00:00:01.000 --> 00:00:02.000\"); the cue was skipped";
    const struct {
        const char* label;
        std::string file;
        // The first line must be exactly "WEBVTT", so "WEBVTTX" is refused. "NOTE" inside an
        // identifier line does not make a comment. A line with "-->" ends the cue above it without
        // a blank line. "00:00" lacks milliseconds and ".0000" has four digits, so both are
        // skipped, while "1:00:04.000" gives 3604000.
        std::vector<std::string> cues; // "start end text"
        std::vector<std::string> warnings;
        std::string error;
    } cases[] = {
        {"no signature",
         "1\n00:00.000 --> 00:01.000\nx\n",
         {},
         {},
         "not a WebVTT file: the first line is not \"WEBVTT\""},
        {"WEBVTTX is no signature",
         "WEBVTTX\n\n00:00.000 --> 00:01.000\nx\n",
         {},
         {},
         "not a WebVTT file: the first line is not \"WEBVTT\""},
        {"an identifier holding NOTE, CRLF ends",
         "WEBVTT\r\n\r\nfirst NOTE\r\n00:01.000 --> 00:02.000\r\nx\r\n",
         {"1000 2000 x"},
         {},
         {}},
        {"a cue straight after the header, header lines kept out",
         "WEBVTT\nX-TIMESTAMP-MAP=LOCAL:00:00.000,MPEGTS:0\n00:01.000 --> 00:02.000\nx\n",
         {"1000 2000 x"},
         {},
         {}},
        {"a line with an arrow ends the cue before it and starts the next",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n00:03.000 --> 00:04.000 align:start\ny\n",
         {"1000 2000 x", "3000 4000 y"},
         {},
         {}},
        {"bad timing lines are skipped, with the lines after",
         "WEBVTT\n\n00:00 --> 00:01.000\na\n\nid\n00:02.000 --> 00:03.0000\nb\n\n"
         "1:00:04.000 --> 1:00:05.000\nc\n",
         {"3604000 3605000 c"},
         {std::string("line 3: the cue timing line \"00:00 --> 00:01.000") + skipped,
          std::string("line 7: the cue timing line \"00:02.000 --> 00:03.0000") + skipped},
         {}},
        {"NOTE, STYLE and REGION are no cues; other blocks without timing are named",
         "WEBVTT\n\nNOTE a\n\nSTYLE\n::cue {}\n\nREGION\nid:r\n\njunk\n\n00:01.000 --> 00:02.000\nx\n",
         {"1000 2000 x"},
         {"line 11: a block without a cue timing line was skipped: \"junk\""},
         {}},
        {"a cue that ends before it starts is never shown",
         "WEBVTT\n\n00:05.000 --> 00:04.000\nx\n\n00:06.000 --> 00:07.000\ny\n",
         {"6000 7000 y"},
         {"line 3: a cue that ends before it starts is never shown; it was skipped"},
         {}},
        {"nothing to show is refused",
         "WEBVTT\n\nid\nsoon --> later\nx\n",
         {},
         {},
         std::string("none of its 1 cues can be shown (line 4: the cue timing line \"soon --> later") +
             skipped + ")"},
        {"a header only", "WEBVTT\n", {}, {}, "the file holds no cue"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(dir.file("a.vtt"), c.file);
        std::vector<mp4mux::TextCue> cues;
        std::vector<std::string> warnings;
        std::string error;
        // readWebVtt returns true exactly when the case expects no error, and the cues and
        // warnings are compared in file order.
        EXPECT_EQ(mp4mux::readWebVtt(dir.file("a.vtt"), cues, error, &warnings), c.error.empty());
        EXPECT_EQ(error, c.error);
        std::vector<std::string> got;
        for (const mp4mux::TextCue& cue : cues)
            got.push_back(std::to_string(cue.startMs) + " " + std::to_string(cue.endMs) + " " + cue.text);
        EXPECT_EQ(got, c.cues);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// A first cue {1}{1} holding a number is read as the frame rate, not as text, and is returned as
// the string "23.976". {Y:b} makes each line of a cue bold on its own, so "One\ntwo" gets runs 0
// to 3 and 4 to 7, skipping the break. An empty end {} gives -1. {c:$FF0000} is BGR, so it gives
// blue 0x0000FFFF.
TEST(TextSubtitleForms, MicroDvdCuesAndRateLine) {
    TempDir dir;
    std::vector<mp4mux::FrameCue> cues;
    std::string rate, error;
    writeFile(dir.file("a.sub"), "{1}{1}23.976\r\n{10}{20}{Y:b}One|two\r\n{30}{}{c:$FF0000}blue\r\n");
    ASSERT_TRUE(mp4mux::readMicroDvd(dir.file("a.sub"), cues, rate, error)) << error;
    EXPECT_EQ(rate, "23.976");
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].startFrame, 10);
    EXPECT_EQ(cues[0].endFrame, 20);
    EXPECT_EQ(cues[0].text, "One\ntwo");
    EXPECT_EQ(cues[0].styles, (std::vector<TextStyle>{{0, 3, kB, kWhite}, {4, 7, kB, kWhite}}));
    EXPECT_EQ(cues[1].endFrame, -1);
    EXPECT_EQ(cues[1].styles, (std::vector<TextStyle>{{0, 4, 0, 0x0000FFFF}}));
    EXPECT_TRUE(mp4mux::looksLikeMicroDvd(dir.file("a.sub")));

    // One line that is not a cue refuses the whole file, with its line number and the text found.
    writeFile(dir.file("b.sub"), "{10}{20}ok\nnot a cue\n");
    EXPECT_FALSE(mp4mux::readMicroDvd(dir.file("b.sub"), cues, rate, error));
    EXPECT_EQ(error, "line 2: expected a cue such as \"{100}{150}Text\", found \"not a cue\"");
    // A file that starts with an MPEG program stream pack header, as VobSub .sub files do, must
    // not be taken for MicroDVD.
    writeFile(dir.file("vobsub.sub"), std::string("\x00\x00\x01\xBA", 4) + std::string(100, '\0'));
    EXPECT_FALSE(mp4mux::looksLikeMicroDvd(dir.file("vobsub.sub")));
}

TEST(TextSubtitleForms, MatroskaXmlChapters) {
    // Opens a ChapterAtom without closing it, so a case can nest a sub-atom inside before
    // appending "</ChapterAtom>" itself.
    const auto atom = [](const std::string& start, const std::string& name, const std::string& extra = "") {
        return "<ChapterAtom><ChapterTimeStart>" + start + "</ChapterTimeStart>" + extra +
               "<ChapterDisplay><ChapterString>" + name +
               "</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>";
    };
    // The byte order mark, XML declaration and a comment that contains markup come before
    // <Chapters> and must be passed over.
    const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <!DOCTYPE Chapters> -->\n<Chapters>";
    const struct {
        const char* label;
        std::string xml;
        std::vector<mp4mux::ChapterEntry> chapters;
        std::string error;
    } cases[] = {
        {"a chapter's parts, hidden and disabled, entities, out of order",
         head + "<EditionEntry>" + atom("00:00:05.500000000", "B &amp; C") + atom("00:00:07.000", "Sub") +
             "</ChapterAtom></ChapterAtom>" + atom("00:00:00.000000000", "A &#x263A;") + "</ChapterAtom>" +
             atom("00:00:09.000", "Hidden", "<ChapterFlagHidden>1</ChapterFlagHidden>") + "</ChapterAtom>" +
             atom("00:00:10.000", "Off", "<ChapterFlagEnabled>0</ChapterFlagEnabled>") + "</ChapterAtom>" +
             "</EditionEntry><EditionEntry>" + atom("00:00:01.000", "Other cut") +
             "</ChapterAtom></EditionEntry></Chapters>",
         {{0, "A \xE2\x98\xBA"}, {5500, "B & C"}},
         {}},
        {"not chapters", "<Tags></Tags>", {}, "not a Matroska chapter file: no <Chapters> element"},
        {"cut short",
         head + "<EditionEntry>" + atom("00:00:01.000", "x"),
         {},
         "the XML ends before </ChapterAtom>"},
        {"bad time",
         head + "<EditionEntry>" + atom("one", "x") + "</ChapterAtom></EditionEntry></Chapters>",
         {},
         "bad chapter start time \"one\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<mp4mux::ChapterEntry> out;
        std::string error;
        const bool ok = mp4mux::parseMatroskaXmlChapters(c.xml, out, error);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(error, c.error);
        // Chapters are compared only on success, since a refusal leaves nothing defined in out.
        if (ok) {
            ASSERT_EQ(out.size(), c.chapters.size());
            for (size_t i = 0; i < out.size(); ++i) {
                EXPECT_EQ(out[i].startMs, c.chapters[i].startMs);
                EXPECT_EQ(out[i].name, c.chapters[i].name);
            }
        }
    }
}

} // namespace

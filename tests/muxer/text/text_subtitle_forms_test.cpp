// ASS/SSA, WebVTT and MicroDVD text and Matroska XML chapters, read directly: the text
// kept, the style runs made, the tags left out and the faults refused with their place.
#include "muxer/support/text_test_util.h"
#include "text/matroska_chapters.h"
#include "text/subtitle_formats.h"

#include <gtest/gtest.h>

namespace {

using namespace texttest;
using mp4mux::TextStyle;

constexpr uint8_t kB = TextStyle::kBold, kI = TextStyle::kItalic, kU = TextStyle::kUnderline;
constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST(TextSubtitleForms, AssOverrideTags) {
    const mp4mux::AssStyle plain;
    const mp4mux::AssStyle redBold{kB, 0xFF0000FF};
    const struct {
        const char* label;
        mp4mux::AssStyle base;
        std::string marked;
        std::string text;
        std::vector<TextStyle> styles;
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
        mp4mux::parseAssText(c.marked, c.base, text, styles, ignored);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(styles, c.styles);
        EXPECT_EQ(ignored, c.ignored);
    }
}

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

    writeFile(dir.file("bad.ass"), header + "Dialogue: 0,0:00:01.00,soon,Default,,0,0,0,,x\n");
    EXPECT_FALSE(mp4mux::readAss(dir.file("bad.ass"), cues, ignored, error));
    EXPECT_EQ(error, "line 10: a Dialogue line without a valid start and end time");
    writeFile(dir.file("none.ass"), "just text\n");
    EXPECT_FALSE(mp4mux::readAss(dir.file("none.ass"), cues, ignored, error));
}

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

TEST(TextSubtitleForms, WebVttFaultsNameTheirLine) {
    TempDir dir;
    std::vector<mp4mux::TextCue> cues;
    std::string error;
    writeFile(dir.file("a.vtt"), "1\n00:00.000 --> 00:01.000\nx\n");
    EXPECT_FALSE(mp4mux::readWebVtt(dir.file("a.vtt"), cues, error));
    EXPECT_EQ(error, "not a WebVTT file: the first line is not \"WEBVTT\"");
    writeFile(dir.file("b.vtt"), "WEBVTT\n\nid\nsoon --> later\nx\n");
    EXPECT_FALSE(mp4mux::readWebVtt(dir.file("b.vtt"), cues, error));
    EXPECT_EQ(error.rfind("line 3: expected a cue time line", 0), 0u) << error;
    // A cue whose identifier holds "NOTE" further on is still a cue.
    writeFile(dir.file("c.vtt"), "WEBVTT\r\n\r\nfirst NOTE\r\n00:01.000 --> 00:02.000\r\nx\r\n");
    ASSERT_TRUE(mp4mux::readWebVtt(dir.file("c.vtt"), cues, error)) << error;
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].startMs, 1000);
}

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

    writeFile(dir.file("b.sub"), "{10}{20}ok\nnot a cue\n");
    EXPECT_FALSE(mp4mux::readMicroDvd(dir.file("b.sub"), cues, rate, error));
    EXPECT_EQ(error, "line 2: expected a cue such as \"{100}{150}Text\", found \"not a cue\"");
    writeFile(dir.file("vobsub.sub"), std::string("\x00\x00\x01\xBA", 4) + std::string(100, '\0'));
    EXPECT_FALSE(mp4mux::looksLikeMicroDvd(dir.file("vobsub.sub")));
}

TEST(TextSubtitleForms, MatroskaXmlChapters) {
    const auto atom = [](const std::string& start, const std::string& name, const std::string& extra = "") {
        return "<ChapterAtom><ChapterTimeStart>" + start + "</ChapterTimeStart>" + extra +
               "<ChapterDisplay><ChapterString>" + name +
               "</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>";
    };
    const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <!DOCTYPE Chapters> -->\n<Chapters>";
    const struct {
        const char* label;
        std::string xml;
        std::vector<mp4mux::ChapterEntry> chapters;
        std::string error;
    } cases[] = {
        {"nested, hidden and disabled, entities, out of order",
         head + "<EditionEntry>" + atom("00:00:05.500000000", "B &amp; C") + atom("00:00:07.000", "Sub") +
             "</ChapterAtom></ChapterAtom>" + atom("00:00:00.000000000", "A &#x263A;") + "</ChapterAtom>" +
             atom("00:00:09.000", "Hidden", "<ChapterFlagHidden>1</ChapterFlagHidden>") + "</ChapterAtom>" +
             atom("00:00:10.000", "Off", "<ChapterFlagEnabled>0</ChapterFlagEnabled>") + "</ChapterAtom>" +
             "</EditionEntry><EditionEntry>" + atom("00:00:01.000", "Other cut") +
             "</ChapterAtom></EditionEntry></Chapters>",
         {{0, "A \xE2\x98\xBA"}, {5500, "B & C"}, {7000, "Sub"}},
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

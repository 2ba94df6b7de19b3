#include "text/subtitle_source.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

namespace {

using mp4mux::TextCue;
using mp4mux::TextStyle;
using mp4mux::TimedSample;

constexpr uint8_t B = TextStyle::kBold, I = TextStyle::kItalic, U = TextStyle::kUnderline;
constexpr uint32_t W = 0xFFFFFFFF;

TEST(TextMarkup, TagsBecomeStyleRunsInCharacters) {
    const struct {
        const char* marked;
        std::string text;
        std::vector<TextStyle> styles;
    } cases[] = {
        {"plain", "plain", {}},
        {"<i>It</i> is", "It is", {{0, 2, I, W}}},
        {"<b>bold <i>both</i></b> <u>under</u>",
         "bold both under",
         {{0, 5, B, W}, {5, 9, B | I, W}, {10, 15, U, W}}},
        {"<I>upper</I>", "upper", {{0, 5, I, W}}},
        {"<i>never closed\nnext line", "never closed\nnext line", {{0, 22, I, W}}},
        {"stray</b> close", "stray close", {}},
        {"<font color=\"#FF0000\">red <font color='blue'>blue</font> red</font>",
         "red blue red",
         {{0, 4, 0, 0xFF0000FF}, {4, 8, 0, 0x0000FFFF}, {8, 12, 0, 0xFF0000FF}}},
        {"<font face=\"Arial\"><b>x</b></font>", "x", {{0, 1, B, W}}},
        {"<font color=#0f0>g</font>", "g", {{0, 1, 0, 0x00FF00FF}}},
        // Offsets count characters: é and 日本 are two and six bytes.
        {"\xC3\xA9t\xC3\xA9 <b>\xE6\x97\xA5\xE6\x9C\xAC</b>!",
         "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC!",
         {{4, 6, B, W}}},
        {"{\\an8}<s>gone</s> < y <3", "gone < y <3", {}},
    };
    for (const auto& c : cases) {
        std::string text;
        std::vector<TextStyle> styles;
        mp4mux::parseSrtMarkup(c.marked, text, styles);
        EXPECT_EQ(text, c.text) << c.marked;
        EXPECT_EQ(styles, c.styles) << c.marked;
    }
}

struct Expected {
    int64_t start;
    int64_t duration;
    std::string text;
};

TEST(TextTimeline, OverlappingCuesAreShownTogetherForTheirWholeTime) {
    const struct {
        const char* label;
        std::vector<TextCue> cues;
        std::vector<Expected> samples;
    } cases[] = {
        {"apart, with gaps",
         {{500, 1000, "a"}, {2000, 3000, "b"}},
         {{0, 500, ""}, {500, 500, "a"}, {1000, 1000, ""}, {2000, 1000, "b"}}},
        {"back to back", {{0, 1000, "a"}, {1000, 2000, "b"}}, {{0, 1000, "a"}, {1000, 1000, "b"}}},
        {"short inside long: the long one resumes",
         {{0, 5000, "long"}, {1000, 2000, "short"}},
         {{0, 1000, "long"}, {1000, 1000, "long\nshort"}, {2000, 3000, "long"}}},
        {"same start: both shown, in file order",
         {{1000, 2000, "first"}, {1000, 3000, "second"}},
         {{0, 1000, ""}, {1000, 1000, "first\nsecond"}, {2000, 1000, "second"}}},
        {"staggered three",
         {{0, 3000, "a"}, {1000, 4000, "b"}, {2000, 5000, "c"}},
         {{0, 1000, "a"},
          {1000, 1000, "a\nb"},
          {2000, 1000, "a\nb\nc"},
          {3000, 1000, "b\nc"},
          {4000, 1000, "c"}}},
        {"given out of order",
         {{1000, 2000, "later"}, {0, 1500, "earlier"}},
         {{0, 1000, "earlier"}, {1000, 500, "earlier\nlater"}, {1500, 500, "later"}}},
        {"zero length cue is left out", {{0, 1000, "a"}, {500, 500, "none"}}, {{0, 1000, "a"}}},
        {"two equal cues stay two lines", {{0, 1000, "x"}, {0, 1000, "x"}}, {{0, 1000, "x\nx"}}},
        {"no cues", {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<TimedSample> samples = mp4mux::cuesToSamples(c.cues);
        ASSERT_EQ(samples.size(), c.samples.size()) << c.label;
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].startMs, c.samples[i].start) << c.label << " #" << i;
            EXPECT_EQ(samples[i].durationMs, c.samples[i].duration) << c.label << " #" << i;
            EXPECT_EQ(samples[i].text, c.samples[i].text) << c.label << " #" << i;
        }
    }
}

TEST(TextTimeline, JoinedCuesKeepTheirStyleRanges) {
    TextCue longCue{0, 3000, "\xC3\xA9tage", {{0, 5, I, W}}};
    TextCue shortCue{1000, 2000, "ab <b>", {}};
    shortCue.styles = {{3, 4, B, 0xFF0000FF}};
    const std::vector<TimedSample> samples = mp4mux::cuesToSamples({longCue, shortCue});
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].styles, (std::vector<TextStyle>{{0, 5, I, W}}));
    // "étage\n" is six characters (seven bytes): the short cue's run moves by six.
    EXPECT_EQ(samples[1].styles, (std::vector<TextStyle>{{0, 5, I, W}, {9, 10, B, 0xFF0000FF}}));
    EXPECT_EQ(samples[2].styles, (std::vector<TextStyle>{{0, 5, I, W}}));
}

TEST(TextTx3g, StyledSamplesEndWithAStyleBox) {
    const auto bytes = mp4mux::tx3gSample("a\xC3\xA9z", {{1, 2, B | U, 0x11223344}});
    const std::vector<uint8_t> expected = {
        0, 4, 'a', 0xC3, 0xA9, 'z',                       // text
        0, 0, 0,   22,   's',  't', 'y',   'l',  0,    1, // box with one record
        0, 1, 0,   2,    0,    1,   B | U, 0x12, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(bytes, expected);
    // A run past the end of the text is cut to it; one wholly past it is left out.
    const auto cut = mp4mux::tx3gSample("ab", {{1, 9, I, W}, {5, 6, B, W}});
    ASSERT_EQ(cut.size(), 4u + 10 + 12);
    EXPECT_EQ(cut[13], 1); // one record
    EXPECT_EQ(cut[17], 2); // ending at the second character
}

} // namespace

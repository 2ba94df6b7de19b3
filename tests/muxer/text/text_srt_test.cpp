/*
 * Tests for mp4mux::readSrt, which writes bytes to a file in a temporary directory and reads them
 * back as TextCue values of start and end in milliseconds plus text. One test feeds SRT in many
 * shapes and expects each cue exactly. The shapes cover line endings, byte order marks, UTF-16
 * with and without a mark, Windows-1252, markup, missing numbers and unsorted cues. A second test
 * feeds broken time lines and a missing file, and expects false with an error that starts with the
 * line it names. The last test reads the shared generated media file.
 */
#include "muxer/support/text_test_util.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

namespace {

using namespace texttest;
using mp4mux::TextCue;

// Widens ASCII to UTF-16 by pairing each byte with a zero byte behind a byte order mark, so "A"
// becomes FF FE 41 00 little endian or FE FF 00 41 big endian. Only ASCII input gives right code
// units, since no byte is decoded first.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian)
            out += '\0';
        out += c;
        if (!bigEndian)
            out += '\0';
    }
    return out;
}

// Times are read to milliseconds: 01:02:03,004 gives 3600000 + 120000 + 3000 + 4 = 3723004. Lines
// of one cue are joined by "\n". Tags such as <i> and {\an8} vanish while a lone "<" or "<3" stays
// text. Windows-1252 bytes such as E9, 80 and 93 come out as UTF-8. The empty file must succeed
// with no cues.
TEST(TextSrt, ReadsCuesInEveryCommonShape) {
    const struct {
        const char* label;
        std::string bytes;
        std::vector<TextCue> expected;
    } cases[] = {
        {"plain",
         "1\n00:00:00,200 --> 00:00:00,900\nHello there\n\n2\n00:00:01,000 --> 00:00:01,800\nSecond line\n",
         {{200, 900, "Hello there"}, {1000, 1800, "Second line"}}},
        {"CRLF, byte order mark, multi-line, no final blank",
         "\xEF\xBB\xBF"
         "1\r\n01:02:03,004 --> 01:02:04,000\r\nline one\r\nline two",
         {{3723004, 3724000, "line one\nline two"}}},
        {"dot separator, positions, extra blank lines",
         "\n\n1\n00:00:01.500 --> 00:00:02.000 X1:100 X2:200 Y1:10 Y2:20\ntext\n\n\n\n",
         {{1500, 2000, "text"}}},
        {"tags stripped, other angle text kept",
         "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<i>It</i> is <FONT color=\"#fff\">a <b>x</b></font> < y "
         "<3\n",
         {{1000, 2000, "It is a x < y <3"}}},
        {"missing cue numbers and a missing blank line",
         "00:00:01,000 --> 00:00:02,000\nfirst\n2\n00:00:03,000 --> 00:00:04,000\nsecond\n",
         {{1000, 2000, "first"}, {3000, 4000, "second"}}},
        {"a number inside the text stays text",
         "1\n00:00:01,000 --> 00:00:02,000\n42\n",
         {{1000, 2000, "42"}}},
        {"out of order cues are sorted",
         "2\n00:00:05,000 --> 00:00:06,000\nlater\n\n1\n00:00:01,000 --> 00:00:02,000\nearlier\n",
         {{1000, 2000, "earlier"}, {5000, 6000, "later"}}},
        {"UTF-16 LE", utf16("1\r\n00:00:01,000 --> 00:00:02,000\r\nwide\r\n", false), {{1000, 2000, "wide"}}},
        {"UTF-16 BE", utf16("1\n00:00:01,000 --> 00:00:02,000\nwide\n", true), {{1000, 2000, "wide"}}},
        // Without the byte-order mark, as some editors save it.
        {"UTF-16 LE without BOM",
         utf16("1\r\n00:00:01,000 --> 00:00:02,000\r\nwide\r\n", false).substr(2),
         {{1000, 2000, "wide"}}},
        {"UTF-16 BE without BOM",
         utf16("1\n00:00:01,000 --> 00:00:02,000\nwide\n", true).substr(2),
         {{1000, 2000, "wide"}}},
        {"Windows-1252",
         "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9 \x80 \x93quoted\x94\n",
         {{1000, 2000, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"}}},
        {"UTF-8 kept",
         "1\n00:00:01,000 --> 00:00:02,000\n\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\n",
         {{1000, 2000, "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"}}},
        {"empty file", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.file("sub.srt");
        writeFile(path, c.bytes);
        std::vector<TextCue> cues;
        std::string error;
        // A failed read stops the whole test, since there would be no cues to compare and its
        // error is printed.
        ASSERT_TRUE(mp4mux::readSrt(path, cues, error)) << error;
        // Asserted before the loop so that c.expected[i] is never indexed past its end.
        ASSERT_EQ(cues.size(), c.expected.size());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].startMs, c.expected[i].startMs) << i;
            EXPECT_EQ(cues[i].endMs, c.expected[i].endMs) << i;
            EXPECT_EQ(cues[i].text, c.expected[i].text) << i;
        }
    }
}

TEST(TextSrt, RefusesBrokenTimesWithTheLine) {
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"1\n00:00:01 000 --> 00:00:02,000\nx\n", "line 2: expected a time line"},
        {"1\n00:00:01,000 -> 00:00:02,000\nx\n", "line 2: expected a time line"},
        {"1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\n00:99:01,000 --> 00:00:02,000\ny\n",
         "line 6: expected a time line"},
        {"1\n00:00:05,000 --> 00:00:02,000\nx\n", "line 2: the cue ends before it starts"},
        {"just some text\n", "line 1: expected a time line"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("bad.srt");
        writeFile(path, c.bytes);
        std::vector<TextCue> cues;
        std::string error;
        EXPECT_FALSE(mp4mux::readSrt(path, cues, error)) << c.bytes;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
    std::vector<TextCue> cues;
    std::string error;
    // A file that cannot be opened also fails, and its error must name the file.
    EXPECT_FALSE(mp4mux::readSrt(dir.file("missing.srt"), cues, error));
    EXPECT_NE(error.find("missing.srt"), std::string::npos) << error;
}

// The generated subtitle.srt holds two cues, and the second must end at 1800 ms.
TEST(TextSrt, ReadsTheGeneratedMedia) {
    std::vector<TextCue> cues;
    std::string error;
    ASSERT_TRUE(mp4mux::readSrt(media("subtitle.srt"), cues, error)) << error;
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[1].text, "Second line");
    EXPECT_EQ(cues[1].endMs, 1800);
}

} // namespace

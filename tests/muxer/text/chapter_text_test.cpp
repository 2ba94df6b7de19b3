/*
 * Unit-tests mp4mux's reader and writer of the Ogg chapter text. parseOggChapters turns text into
 * ChapterEntry values, each a start in milliseconds and a name, or returns false with a one-line
 * error that names the line. formatOggChapters writes entries back in mkvextract's form. The cases
 * cover byte order marks, line ends, text encodings, the time forms MP4Box accepts, frame-counted
 * times at a given rate, and a round trip of 150 chapters through both functions.
 */
#include "text/text_tracks.h"

#include <gtest/gtest.h>

using mp4mux::ChapterEntry;

namespace {

struct GoodCase {
    const char* label;
    std::string text;
    std::vector<ChapterEntry> expected;
};

// Puts each ASCII byte before a zero byte after the FF FE mark, which is UTF-16 LE only for ASCII
// input.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::vector<ChapterEntry> parseOk(const std::string& text) {
    std::vector<ChapterEntry> out;
    std::string error;
    // EXPECT rather than ASSERT, so a failed parse still returns whatever was filled and the
    // caller's size check reports the mismatch.
    EXPECT_TRUE(mp4mux::parseOggChapters(text, out, error)) << error;
    return out;
}

TEST(ChapterText, ParsesTheFormsToolsWrite) {
    // Worked values: 00:01:02.345 is 62 × 1000 + 345 = 62345 ms, and 10:00:00.000 is 36000000 ms.
    // The short fraction .5 counts as 500 ms, giving 2500. A nanosecond fraction is cut, not
    // rounded, to 1999. A byte that is not valid UTF-8 is read as Windows-1252 and stored as
    // UTF-8.
    const std::vector<GoodCase> cases = {
        {"mkvextract form",
         "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:01:02.345\nCHAPTER02NAME=Middle part\n",
         {{0, "Opening"}, {62345, "Middle part"}}},
        {"byte order mark and CRLF",
         "\xEF\xBB\xBF"
         "CHAPTER01=00:00:01.500\r\nCHAPTER01NAME=A\r\n",
         {{1500, "A"}}},
        {"names holding = and UTF-8",
         "CHAPTER01=00:00:00.000\nCHAPTER01NAME=a=b == c \xC3\xA9\xE2\x82\xAC\n",
         {{0, "a=b == c \xC3\xA9\xE2\x82\xAC"}}},
        {"missing name and empty name",
         "CHAPTER01=00:00:00.000\nCHAPTER02=00:00:05.000\nCHAPTER02NAME=\n",
         {{0, ""}, {5000, ""}}},
        {"three-digit numbers, blank lines, no final line end",
         "\nCHAPTER100=10:00:00.000\n\n   \nCHAPTER100NAME=Late",
         {{36000000, "Late"}}},
        {"lower-case keys and short fraction", "chapter1=0:00:02.5\nchapter1name=x\n", {{2500, "x"}}},
        {"nanosecond fraction is cut to milliseconds", "CHAPTER01=00:00:01.999999999\n", {{1999, ""}}},
        {"Windows-1252 name", "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Caf\xE9\n", {{0, "Caf\xC3\xA9"}}},
        {"UTF-16 LE with byte order mark",
         utf16le("CHAPTER01=00:00:03.000\r\nCHAPTER01NAME=x\r\n"),
         {{3000, "x"}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = parseOk(c.text);
        // ASSERT on the size, so the loop below never indexes past either vector.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].startMs, c.expected[i].startMs) << i;
            EXPECT_EQ(got[i].name, c.expected[i].name) << i;
        }
    }
}

// The time forms other tools' chapter files hold, read as MP4Box reads them; a frame
// field counts in the rate given with the file.
TEST(ChapterText, ReadsEveryTimeFormMp4BoxReads) {
    // A fourth field counts frames when a rate is given and milliseconds without one. At 25 fps,
    // 0:0:1:12 is 1000 + 12 × 40 = 1480. At 24000/1001, 5 frames are 208.54 ms, and 1209 is
    // 1208.54 rounded to the nearest millisecond. A comma also works as the decimal mark, and two
    // fields read as minutes and seconds: 5:07 is 307000.
    const struct {
        const char* time;
        double fps;
        int64_t ms;
    } cases[] = {
        {"00:1:58:00", 0, 118000},   {"00:1:58:00", 25, 118000},
        {"0:0:1:12", 25, 1480},      {"00:00:01:5", 24000.0 / 1001, 1209},
        {"00:00:01:500", 0, 1500},   {"00:00:01,250", 0, 1250},
        {"00:00:01.250", 25, 1250},  {"1:2:3.4", 0, 3723400},
        {"5:07", 0, 307000},         {"5:07.5", 0, 307500},
        {"100:00:00", 0, 360000000},
    };
    for (const auto& c : cases) {
        std::vector<ChapterEntry> out;
        std::string error;
        const std::string text = std::string("CHAPTER01=") + c.time + "\nCHAPTER01NAME=x\n";
        ASSERT_TRUE(mp4mux::parseOggChapters(text, out, error, c.fps)) << c.time << ": " << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].startMs, c.ms) << c.time << " at " << c.fps;
    }
    for (const char* bad :
         {"00:00:01:", "00:00:01.", "1:60:00", "00:00:1.2.3", "1:2:3:4:5", "12", "00:00:01;5"}) {
        std::vector<ChapterEntry> out;
        std::string error;
        EXPECT_FALSE(mp4mux::parseOggChapters(std::string("\nCHAPTER01=") + bad + "\n", out, error, 25))
            << bad;
        // rfind with position 0 checks a prefix: the error must begin with this text.
        EXPECT_EQ(error.rfind("line 2: chapter 01 has no valid time", 0), 0u) << bad << ": " << error;
    }
}

TEST(ChapterText, RefusesMalformedLinesNamingTheLine) {
    // The last case has a 20-digit chapter number, which is refused with the same error as a
    // missing number.
    const struct {
        std::string text;
        const char* expectedError; // the error starts with the line, then says why
    } cases[] = {
        {"CHAPTER01=00:00:00.000\nhello\n", "line 2: not a chapter line"},
        {"CHAPTER01=00:00:0x.000\n", "line 1: chapter 01 has no valid time"},
        {"CHAPTER01=00:61:00.000\n", "line 1: chapter 01 has no valid time"},
        {"CHAPTER01=\n", "line 1: chapter 01 has no valid time"},
        {"\n\nCHAPTER01NAME=x\n", "line 3: name of chapter 01 comes before its time"},
        {"CHAPTER=00:00:00.000\n", "line 1: expected a chapter number"},
        {"CHAPTER01:00:00:00.000\n", "line 1: expected \"=\" or \"NAME=\""},
        {"CHAPTER01=00:00:00.000\r\nCHAPTER01=00:00:01.000\r\n", "line 2: chapter 01 is given twice"},
        {"CHAPTER01=00:00:00.000\nCHAPTER01NAME=a\nCHAPTER01NAME=b\n", "line 3: chapter 01 is named twice"},
        {"CHAPTER99999999999999999999=00:00:00.000\n", "line 1: expected a chapter number"},
    };
    for (const auto& c : cases) {
        std::vector<ChapterEntry> out;
        std::string error;
        EXPECT_FALSE(mp4mux::parseOggChapters(c.text, out, error)) << c.text;
        EXPECT_EQ(error.rfind(c.expectedError, 0), 0u) << "got: " << error;
        // Each error is a single line, with no embedded line break.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(ChapterText, FormatsAsMkvextractAndRoundTripsManyChapters) {
    // 3723004 ms is 1 h 2 min 3 s 4 ms, and 360000000 ms is 100 hours, so the hour field grows
    // past two digits.
    EXPECT_EQ(mp4mux::formatOggChapters({{0, "Opening"}, {3723004, "a=b"}, {360000000, ""}}),
              "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n"
              "CHAPTER02=01:02:03.004\nCHAPTER02NAME=a=b\n"
              "CHAPTER03=100:00:00.000\nCHAPTER03NAME=\n");
    // A line break inside a name must not produce a line the reader refuses.
    EXPECT_EQ(mp4mux::formatOggChapters({{0, "two\nlines\r"}}),
              "CHAPTER01=00:00:00.000\nCHAPTER01NAME=two lines \n");

    // Chapter i starts at i × 61001 ms, a 64-bit product. Entry 99 is CHAPTER100 at 6039099 ms,
    // which is 01:40:39.099.
    std::vector<ChapterEntry> many;
    for (int i = 0; i < 150; ++i)
        many.push_back({i * 61001LL, "Chapter " + std::to_string(i) + " = \xE2\x98\x85"});
    const std::string text = mp4mux::formatOggChapters(many);
    EXPECT_NE(text.find("CHAPTER100=01:40:39.099\nCHAPTER100NAME=Chapter 99 = \xE2\x98\x85\n"),
              std::string::npos);
    // Parsing the written text must give back every start and name, including names that contain "
    // = ".
    const auto back = parseOk(text);
    ASSERT_EQ(back.size(), many.size());
    for (size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(back[i].startMs, many[i].startMs);
        EXPECT_EQ(back[i].name, many[i].name);
    }
}

} // namespace

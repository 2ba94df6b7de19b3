/*
 * Tests that LineSplitter turns a stream of byte reads into text lines. feed() returns the lines
 * completed so far, and finish() returns whatever is left after the last read. The cases cover LF,
 * CR and CRLF line ends, including a CRLF or a UTF-8 character cut across reads. Invalid bytes
 * become U+FFFD, and how the text is cut into reads never changes the result.
 */
#include "progress/line_splitter.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// Feeds each chunk as one read, in order, and then calls finish() so that a line without a final
// line end is still returned; with no chunks the result is only what finish() gives.
QStringList splitAll(const std::vector<QByteArray>& chunks) {
    LineSplitter splitter;
    QStringList lines;
    for (const QByteArray& chunk : chunks)
        lines += splitter.feed(chunk);
    lines += splitter.finish();
    return lines;
}

// U+FFFD, the Unicode replacement character, takes the place of each invalid byte or cut character
// in the expected lines.
const QString kReplacement = QString(QChar(0xFFFD));
} // namespace

TEST(LineSplitter, SplitsAtEveryKindOfLineEnd) {
    const struct {
        const char* what;
        std::vector<QByteArray> chunks;
        QStringList lines;
    } cases[] = {
        {"line feeds", {"a\nb\n"}, {"a", "b"}},
        {"carriage returns only", {"10%\r20%\r30%"}, {"10%", "20%", "30%"}},
        {"CRLF", {"a\r\nb\r\n"}, {"a", "b"}},
        {"CRLF split across reads", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
        {"CR then CR is an empty line", {"a\r", "\r", "b"}, {"a", "", "b"}},
        {"empty lines kept", {"a\r\n\r\nb\n\n"}, {"a", "", "b", ""}},
        {"LF CR is two line ends", {"a\n\rb"}, {"a", "", "b"}},
        {"line across reads", {"ab", "cd", "\nef"}, {"abcd", "ef"}},
        {"no final line end", {"done"}, {"done"}},
        {"nothing", {}, {}},
        {"empty reads", {"", "a", "", "\n", ""}, {"a"}},
        {"invalid bytes", {"x\xffy\n\xfe"}, {"x" + kReplacement + "y", kReplacement}},
        {"UTF-8 character split across reads", {"caf\xc3", "\xa9\n"}, {QString::fromUtf8("caf\xc3\xa9")}},
        {"four-byte character split three ways",
         {"\xf0\x9f", "\x8e", "\xac!\n"},
         {QString::fromUtf8("\xf0\x9f\x8e\xac!")}},
        {"cut character at the very end", {"ab\xc3"}, {"ab" + kReplacement}},
        {"byte order mark kept at any read",
         {"\xef\xbb\xbf"
          "a\n",
          "\xef\xbb\xbf"
          "b\n"},
         {QChar(0xFEFF) + QString("a"), QChar(0xFEFF) + QString("b")}},
        {"broken lead byte before a whole character",
         {"\xc3", "\xc3\xa9\n"},
         {kReplacement + QString::fromUtf8("\xc3\xa9")}},
    };
    // Each case runs through its own splitter inside splitAll, so no held-back bytes carry over
    // between cases.
    for (const auto& c : cases)
        EXPECT_EQ(splitAll(c.chunks), c.lines) << c.what;
}

TEST(LineSplitter, ReadBoundariesNeverChangeTheLines) {
    const QByteArray text = "Importing ISO File: |====      | (45/100)\r"
                            "Importing ISO File: |=========| (00/100)\r\n"
                            "caf\xc3\xa9 \xff\xf0\x9f\x8e\xac\n\n\r\r"
                            "cut \xe2\x82\nlead \xc3\xc3\xa9\nlast";
    const QStringList whole = splitAll({text});
    // Nine lines: the two progress lines, the UTF-8 line, three empty lines from LF LF CR CR, the
    // cut-character line, the lead-byte line, and "last" from finish().
    ASSERT_EQ(whole.size(), 9);
    // The three-byte character cut short by LF becomes a replacement; startsWith leaves open how
    // many replacement characters follow it.
    EXPECT_TRUE(whole.at(6).startsWith("cut " + kReplacement));
    EXPECT_EQ(whole.at(7), "lead " + kReplacement + QString::fromUtf8("\xc3\xa9"));
    // Reads of 1 byte alone put a boundary between every pair of bytes, so every CRLF and
    // multi-byte character is split somewhere, and each read size must give exactly the lines of
    // the single read.
    for (int size = 1; size <= 5; ++size) {
        std::vector<QByteArray> chunks;
        for (qsizetype i = 0; i < text.size(); i += size)
            chunks.push_back(text.mid(i, size));
        EXPECT_EQ(splitAll(chunks), whole) << "reads of " << size << " bytes";
    }
}

TEST(LineSplitter, FinishEmptiesTheSplitter) {
    LineSplitter splitter;
    // "two" has no line end yet, so feed() holds it back and only finish() returns it.
    EXPECT_EQ(splitter.feed("one\rtwo"), QStringList{"one"});
    EXPECT_EQ(splitter.finish(), QStringList{"two"});
    // A second finish() has nothing left to give.
    EXPECT_EQ(splitter.finish(), QStringList{});
    // A CR before finish() does not swallow a later LF as part of it.
    EXPECT_EQ(splitter.feed("x\r"), QStringList{"x"});
    // The CR already ended "x" inside feed(), so finish() returns nothing, and the LF fed
    // afterwards ends an empty line of its own.
    EXPECT_EQ(splitter.finish(), QStringList{});
    EXPECT_EQ(splitter.feed("\ny\n"), QStringList({"", "y"}));
}

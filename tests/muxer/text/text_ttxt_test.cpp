#include "muxer/support/text_test_util.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

namespace {

using namespace texttest;
using mp4mux::TextCue;

const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<!-- GPAC 3GPP Text Stream -->\n"
    "<TextStream version=\"1.1\">\n"
    "<TextStreamHeader width=\"400\" height=\"60\" layer=\"0\" translation_x=\"0\" translation_y=\"0\">\n"
    "<TextSampleDescription horizontalJustification=\"center\" verticalJustification=\"bottom\" "
    "backColor=\"0 0 0 0\">\n"
    "<FontTable><FontTableEntry fontName=\"Serif\" fontID=\"1\"/></FontTable>\n"
    "<TextBox top=\"0\" left=\"0\" bottom=\"60\" right=\"400\"/>\n"
    "<Style styles=\"Normal\" fontID=\"1\" fontSize=\"18\" color=\"ff ff ff ff\"/>\n"
    "</TextSampleDescription>\n"
    "</TextStreamHeader>\n";

TEST(TextTtxt, ReadsSamplesUntilTheNextOne) {
    const struct {
        const char* label;
        std::string body;
        std::vector<TextCue> expected;
    } cases[] = {
        {"typical export: an empty first sample and an empty closing one",
         "<TextSample sampleTime=\"00:00:00.000\" xml:space=\"preserve\"></TextSample>\n"
         "<TextSample sampleTime=\"00:00:05.000\" xml:space=\"preserve\">First set</TextSample>\n"
         "<TextSample sampleTime=\"00:00:07.500\" xml:space=\"preserve\">two\nlines</TextSample>\n"
         "<TextSample sampleTime=\"00:00:30.000\" text=\"\" />\n",
         {{5000, 7500, "First set"}, {7500, 30000, "two\nlines"}}},
        {"entities, character references, CDATA and styles inside",
         "<TextSample sampleTime=\"00:00:01.000\">  a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; "
         "&#233;&#x20AC;"
         "<![CDATA[ <raw> ]]><Highlight fromChar=\"0\" toChar=\"1\"/>  </TextSample>\n"
         "<TextSample sampleTime=\"00:00:02.000\"/>\n",
         {{1000, 2000, "a & b <c> \"d\" 'e' \xC3\xA9\xE2\x82\xAC <raw>"}}},
        {"text attribute, lines quoted",
         "<TextSample sampleTime=\"00:00:01.000\" text=\"'one''two'\"/>\n"
         "<TextSample sampleTime=\"00:00:03.000\" text=\"\"/>\n",
         {{1000, 3000, "one\ntwo"}}},
        {"times in seconds",
         "<TextSample sampleTime=\"1.5\">a</TextSample>\n<TextSample sampleTime=\"3\">b</TextSample>\n"
         "<TextSample sampleTime=\"4.25\"/>\n",
         {{1500, 3000, "a"}, {3000, 4250, "b"}}},
        {"last sample has a fixed end",
         "<TextSample sampleTime=\"01:00:00.000\">end</TextSample>\n",
         {{3600000, 3604000, "end"}}},
        {"modifiers laid out one to a line add no line breaks",
         "<TextSample sampleTime=\"00:00:01.000\" sampleDescriptionIndex=\"1\" xml:space=\"preserve\">and "
         "also "
         "bold\n<Style fromChar=\"9\" toChar=\"13\" styles=\"Bold\" fontID=\"1\" fontSize=\"18\" "
         "color=\"ff ff ff ff\"/>\n<Highlight fromChar=\"0\" toChar=\"3\"/>\n</TextSample>\n"
         "<TextSample sampleTime=\"00:00:02.000\" xml:space=\"preserve\">  kept\n  indent<Blinking "
         "fromChar=\"0\" toChar=\"1\"/>\n  \n</TextSample>\n"
         "<TextSample sampleTime=\"00:00:03.000\" xml:space=\"preserve\">written&#10;break\n\n</TextSample>\n"
         "<TextSample sampleTime=\"00:00:04.000\" text=\"\"/>\n",
         {{1000, 2000, "and also bold"}, {2000, 3000, "  kept\n  indent"}, {3000, 4000, "written\nbreak"}}},
        {"no samples", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.file("sub.ttxt");
        writeFile(path, std::string(kHeader) + c.body + "</TextStream>\n");
        std::vector<TextCue> cues;
        std::string error;
        ASSERT_TRUE(mp4mux::readTtxt(path, cues, error)) << error;
        ASSERT_EQ(cues.size(), c.expected.size());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].startMs, c.expected[i].startMs) << i;
            EXPECT_EQ(cues[i].endMs, c.expected[i].endMs) << i;
            EXPECT_EQ(cues[i].text, c.expected[i].text) << i;
        }
    }
}

TEST(TextTtxt, SamplesKeepTheirStylesHighlightsAndBlinking) {
    using mp4mux::TextEffects;
    using mp4mux::TextRange;
    using mp4mux::TextStyle;
    constexpr uint8_t B = TextStyle::kBold, I = TextStyle::kItalic, U = TextStyle::kUnderline;
    const struct {
        const char* label;
        std::string modifiers; // inside a sample whose text is "Hello & welcome" (15 characters)
        std::string sampleAttributes;
        std::vector<TextStyle> styles;
        TextEffects effects;
    } cases[] = {
        {"every face, size and colour",
         "<Style fromChar=\"0\" toChar=\"5\" styles=\"Bold Italic \" fontID=\"1\" fontSize=\"24\" "
         "color=\"ff 0 0 ff\"/>\n"
         "<Style fromChar=\"8\" toChar=\"15\" styles=\"Underlined\" color=\"00 ff 00 7f\"/>\n",
         "",
         {{0, 5, B | I, 0xFF0000FF, 24}, {8, 15, U, 0x00FF007F, 18}},
         {}},
        {"out of order, overlapping and empty records, unreadable values",
         "<Style fromChar=\"6\" toChar=\"9\" styles=\"Normal\" fontSize=\"900\" color=\"red\"/>"
         "<Style fromChar=\"0\" toChar=\"7\" styles=\"Italic\"/><Style fromChar=\"4\" toChar=\"4\"/>",
         "",
         {{0, 7, I, 0xFFFFFFFF, 18}, {7, 9, 0, 0xFFFFFFFF, 18}},
         {}},
        {"highlights in their colour and blinking",
         "<Highlight fromChar=\"8\" toChar=\"15\"/><Highlight fromChar=\"0\" toChar=\"2\"/>"
         "<Blinking fromChar=\"6\" toChar=\"7\"/><HyperLink fromChar=\"0\" toChar=\"5\" URL=\"x\"/>",
         " highlightColor=\"ff ff 00 ff\"",
         {},
         {{{0, 2}, {8, 15}}, {{6, 7}}, true, 0xFFFF00FF}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.file("styled.ttxt");
        writeFile(path, std::string(kHeader) +
                            "<TextSample sampleTime=\"00:00:01.000\" xml:space=\"preserve\"" +
                            c.sampleAttributes + ">Hello &amp; welcome" + c.modifiers +
                            "</TextSample>\n<TextSample sampleTime=\"00:00:02.000\"/>\n</TextStream>\n");
        std::vector<TextCue> cues;
        std::string error;
        ASSERT_TRUE(mp4mux::readTtxt(path, cues, error)) << error;
        ASSERT_EQ(cues.size(), 1u);
        EXPECT_EQ(cues[0].text, "Hello & welcome");
        EXPECT_EQ(cues[0].styles, c.styles);
        EXPECT_EQ(cues[0].effects, c.effects);
    }
}

TEST(TextTtxt, RefusesWhatIsNotTimedText) {
    const struct {
        std::string xml;
        const char* expected;
    } cases[] = {
        {"<tt xmlns=\"http://www.w3.org/ns/ttml\"></tt>", "not a TTXT file"},
        {"1\n00:00:01,000 --> 00:00:02,000\nsrt\n", "not a TTXT file"},
        {std::string(kHeader) + "<TextSample sampleTime=\"00:00:xx.000\">a</TextSample></TextStream>",
         "line 11: TextSample without a valid sampleTime"},
        {std::string(kHeader) + "<TextSample>a</TextSample></TextStream>", "line 11: TextSample without"},
        {std::string(kHeader) + "<TextSample sampleTime=\"1.\">a</TextSample></TextStream>",
         "line 11: TextSample without"},
        {std::string(kHeader) + "<TextSample sampleTime=\"-2\">a</TextSample></TextStream>",
         "line 11: TextSample without"},
        {std::string(kHeader) + "<TextSample sampleTime=\"00:00:01.000\">a",
         "the last TextSample has no closing"},
        {std::string(kHeader) + "<TextSample sampleTime=\"00:00:01.000", "line 11: malformed XML tag"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("bad.ttxt");
        writeFile(path, c.xml);
        std::vector<TextCue> cues;
        std::string error;
        EXPECT_FALSE(mp4mux::readTtxt(path, cues, error)) << c.xml;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

} // namespace

// Real subtitle files made by others (tests/media/real/, see SOURCE there) through the
// built muxer, the output read back with libavformat as a player reads it: the text
// shown from each moment to the next equals what a player shows for the source, and
// each warning names the line it is about; or the file is refused with its reason and
// no output is left.
#include "muxer/support/text_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace texttest;

std::string realFile(const std::string& name) {
    return corvane::testing::sourceDir().toStdString() + "/tests/media/real/" + name;
}

// "start-end text" per sample with text (times in ms, lines joined by "|").
std::vector<std::string> shownText(const std::string& mp4) {
    std::vector<std::string> shown;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, mp4.c_str(), nullptr, nullptr) < 0)
        return {"(cannot open the output)"};
    if (ctx->nb_streams != 1 || ctx->streams[0]->codecpar->codec_id != AV_CODEC_ID_MOV_TEXT) {
        avformat_close_input(&ctx);
        return {"(the output is not one tx3g track)"};
    }
    const AVRational tb = ctx->streams[0]->time_base;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        const size_t length = pkt->size >= 2 ? size_t(pkt->data[0] << 8 | pkt->data[1]) : 0;
        std::string text(reinterpret_cast<const char*>(pkt->data) + 2,
                         std::min(length, size_t(pkt->size) - 2));
        if (!text.empty()) {
            for (char& c : text)
                if (c == '\n')
                    c = '|';
            const int64_t start = av_rescale_q(pkt->pts, tb, AVRational{1, 1000});
            const int64_t end = av_rescale_q(pkt->pts + pkt->duration, tb, AVRational{1, 1000});
            shown.push_back(std::to_string(start) + "-" + std::to_string(end) + " " + text);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return shown;
}

struct RealCase {
    const char* file;
    std::vector<std::string> shown; // empty when refused
    std::vector<int> warnedLines;   // the line each "Warning:" about a line names, in order
    std::string refusal = {};       // the words after the file's name in the "Error:" line
};

const RealCase kCases[] = {
    // ASS/SSA: a colon before the centiseconds is read; lines whose times cannot be read,
    // or that show for no time, are skipped as players skip them.
    {"ass/ax_invalid_timecodes.ass",
     {"4560-8900 This is the third subtitle, with a comma.", "16560-17900 This is the last subtitle."},
     {10, 11, 13, 14, 15, 16}},
    {"ass/ax_overlapping_timecodes.ass",
     {"1000-2000 First subtitle - end overlaps second",
      "2000-4230 First subtitle - end overlaps second|Second subtitle - beginning overlaps first",
      "4230-5230 Second subtitle - beginning overlaps first", "6000-8440 Third subtitle - out of order",
      "8440-9440 Fourth subtitle - same timings as fifth|Fifth subtitle - same timings as fourth",
      "10720-13220 Sixth subtitle - fully encompasses seventh",
      "13220-14220 Sixth subtitle - fully encompasses seventh|Seventh subtitle - nested fully inside sixth",
      "14220-15650 Sixth subtitle - fully encompasses seventh"},
     {}},
    {"ass/ax_positioning.ass",
     {"0-1230 First subtitle.", "2340-3450 Second subtitle.", "4560-8900 Third subtitle, (only last counts).",
      "9560-12900 Fourth subtitle.",
      "13560-15900 Fifth subtitle (alignment override, spaces around pos arguments).",
      "16560-19900 Sixth subtitle (multiple overrides in same braces)."},
     {}},
    {"ass/ax_style_primary_color.ass",
     {"1000-2000 First line in RED (&H000000FF).", "3000-4000 Second line in YELLOW (&H0000FFFF).",
      "5000-6000 Third line in GREEN (leading zeros &HFF00).",
      "7000-8000 Fourth line in RED with alpha (&H400000FF).", "9000-10000 Fifth line in BLUE (16711680).",
      "11000-12000 Sixth line in BLUE with alpha (2164195328).",
      "13000-14000 Seventh line with invalid color."},
     {15}},
    {"ass/ax_typical_utf16le.ass",
     {"0-1230 This is the first subtitle.",
      "2340-3450 This is the second subtitle |with a newline |and another.",
      "4560-8900 This is the third subtitle, with a comma."},
     {}},
    // WebVTT: blocks whose timing line browsers cannot read are skipped, the rest shown.
    {"vtt/ax_typical_with_bad_timestamps.vtt",
     {},
     {},
     "none of its 6 cues can be shown (line 4: the cue timing line \"00:00 --> 00:01.234\" cannot be read"},
    {"vtt/ax_with_bad_cue_header.vtt",
     {"0-1234 This is the first subtitle.", "4000-5000 This is the third subtitle."},
     {6}},
    {"vtt/ax_with_bom.vtt",
     {"0-1234 This is the first subtitle.", "2345-3456 This is the second subtitle."},
     {}},
    {"vtt/ax_with_css_styles.vtt",
     {"0-1234 This is the first subtitle.", "2345-3456 This is the second subtitle.",
      "20000-21000 This is a reference by element", "25000-28000 You are an idiot|You don't have the guts"},
     {}},
    {"vtt/ax_with_tags.vtt",
     {"0-1234 This is the first subtitle.", "2345-3456 This is the second subtitle.",
      "4000-5000 This is the third subtitle.", "6000-7000 This is the <fourth> &subtitle."},
     {}},
    {"vtt/ax_with_wide_unicode_chars_and_cr_endings.vtt", {"0-1234 \xF0\x9F\x98\x9B|\xF0\x9F\x98\x9B"}, {}},
    {"vtt/ax_with_x-timestamp-map_header.vtt",
     {"958715679-958717305   Cue text one", "958717433-958718276   Cue text two"},
     {}},
    // SRT: a time line that cannot be read is refused with its line.
    {"srt/ax_typical_utf16le.srt",
     {"0-1234 This is the first subtitle.",
      "2345-3456 This is the second subtitle.|Second subtitle with second line.",
      "7204567-7208901 This is the third subtitle."},
     {}},
    {"srt/ax_typical_missing_timecode.srt",
     {},
     {},
     "line 6: expected a time line such as \"00:00:01,000 --> 00:00:02,000\", found \"This is the second "
     "subtitle.\""},
};

TEST(TextRealFiles, EachFileMuxesAsPlayersShowItOrIsRefusedWithItsReason) {
    for (const RealCase& c : kCases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string source = realFile(c.file);
        const std::string out = dir.file("out.mp4");
        const RunResult r = run({mp4box(), "-add", source, "-new", out});
        std::vector<int> warned;
        std::string errorLine;
        const QStringList lines = QString::fromStdString(r.output).split(QRegularExpression("\r\n|\r|\n"));
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = QRegularExpression("^Warning: .*\": line (\\d+): ").match(line);
            if (m.hasMatch())
                warned.push_back(m.captured(1).toInt());
            if (line.startsWith("Error:"))
                errorLine = line.toStdString();
        }
        EXPECT_EQ(warned, c.warnedLines) << r.output;
        if (!c.refusal.empty()) {
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(errorLine.rfind("Error: cannot read \"" + source + "\": " + c.refusal, 0), 0u)
                << r.output;
            EXPECT_TRUE(QDir(QString::fromStdString(dir.path().string())).isEmpty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(shownText(out), c.shown);
    }
}

} // namespace

// Muxes of overlapping and styled subtitles, late chapters and raw streams without a
// frame rate, each read back with the tools people play and inspect files with.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

QString probe(const QStringList& args) {
    const RunResult r = run(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + args);
    return r.output.trimmed();
}

// The Dialogue lines of the subtitle track converted to ASS: times and text with the
// styles as override tags.
QStringList assDialogues(const QString& file) {
    const RunResult r = run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", file, "-map", "0:s",
                                                       "-c:s", "ass", "-f", "ass", "-"});
    QStringList out;
    for (const QString& line : r.lines())
        if (line.startsWith(QStringLiteral("Dialogue:")))
            out << line.section(',', 1, 2) + ' ' + line.section(',', 9);
    return out;
}

// Chapter times MediaInfo lists in each of the file's menus, as "time name" per entry.
QStringList menuEntries(const corvane::MediaReport& report, int menu) {
    QStringList entries;
    const auto menus = report.tracksOfType(QStringLiteral("Menu"));
    if (menu >= int(menus.size()))
        return entries;
    for (auto it = menus[size_t(menu)]->values.begin(); it != menus[size_t(menu)]->values.end(); ++it)
        if (QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                .match(it.key())
                .hasMatch())
            entries << it.key() + ' ' + it.value();
    entries.sort();
    return entries;
}

} // namespace

TEST(MuxReadBack, OverlappingStyledCuesAreAllShownForTheirWholeTime) {
    WorkDir work;
    const RunResult r = runMuxer({"-add", media("video.h264") + "#1:fps=23.976", "-add",
                                  media("overlap_cues.srt") + ":lang=eng", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // Cue 1 (0.5-3.0) under cue 2 (1.0-1.8) and cue 3 (1.0-2.0, same start), cue 4
    // (2.5-3.5) over the end of cue 1. Style offsets count characters: "été" is
    // five bytes, and the red run still starts right after it.
    const QStringList expected = {
        "0:00:00.50,0:00:01.00 {\\i1}Long cue{\\r} stays",
        "0:00:01.00,0:00:01.80 {\\i1}Long cue{\\r} stays\\NShort {\\b1}bold{\\r} \u00e9t\u00e9 "
        "{\\1c&HFF&}red{\\r}\\NSame start {\\u1}left open",
        "0:00:01.80,0:00:02.00 {\\i1}Long cue{\\r} stays\\NSame start {\\u1}left open",
        "0:00:02.00,0:00:02.50 {\\i1}Long cue{\\r} stays",
        "0:00:02.50,0:00:03.00 {\\i1}Long cue{\\r} stays\\NLast",
        "0:00:03.00,0:00:03.50 Last",
    };
    EXPECT_EQ(assDialogues(work.path("out.mp4")), expected);
}

// A TTXT laid out the way timed text dumps are: each modifier on its own line after the
// text, an empty sample that clears the screen, a closing empty sample.
TEST(MuxReadBack, TtxtKeepsItsTextStylesAndTimes) {
    WorkDir work;
    const QByteArray ttxt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<TextStream version=\"1.1\">\n"
        "<TextStreamHeader width=\"400\" height=\"60\" layer=\"0\" translation_x=\"0\" translation_y=\"0\">\n"
        "<TextSampleDescription horizontalJustification=\"center\" verticalJustification=\"bottom\" "
        "backColor=\"0 0 0 0\">\n"
        "<FontTable><FontTableEntry fontName=\"Serif\" fontID=\"1\"/></FontTable>\n"
        "<TextBox top=\"0\" left=\"0\" bottom=\"60\" right=\"400\"/>\n"
        "<Style styles=\"Normal\" fontID=\"1\" fontSize=\"18\" color=\"ff ff ff ff\"/>\n"
        "</TextSampleDescription>\n"
        "</TextStreamHeader>\n"
        "<TextSample sampleTime=\"00:00:00.000\" xml:space=\"preserve\"></TextSample>\n"
        "<TextSample sampleTime=\"00:00:00.400\" sampleDescriptionIndex=\"1\" xml:space=\"preserve\">Plain "
        "first\n</TextSample>\n"
        "<TextSample sampleTime=\"00:00:01.000\" sampleDescriptionIndex=\"1\" xml:space=\"preserve\">Some "
        "italic\nand also bold\n"
        "<Style fromChar=\"5\" toChar=\"11\" styles=\"Italic\" fontID=\"1\" fontSize=\"18\" "
        "color=\"ff ff ff ff\"/>\n"
        "<Style fromChar=\"21\" toChar=\"25\" styles=\"Bold Underlined\" fontID=\"1\" fontSize=\"18\" "
        "color=\"ff 00 00 ff\"/>\n"
        "</TextSample>\n"
        "<TextSample sampleTime=\"00:00:02.250\" xml:space=\"preserve\"></TextSample>\n"
        "<TextSample sampleTime=\"00:00:02.500\" sampleDescriptionIndex=\"1\" highlightColor=\"ff ff 00 ff\" "
        "xml:space=\"preserve\">Look here\n"
        "<Highlight fromChar=\"5\" toChar=\"9\"/>\n"
        "<Blinking fromChar=\"0\" toChar=\"4\"/>\n"
        "</TextSample>\n"
        "<TextSample sampleTime=\"00:00:03.700\" text=\"\"/>\n"
        "</TextStream>\n";
    ASSERT_TRUE(writeAll(work.path("styled.ttxt"), ttxt));
    const RunResult r = runMuxer({"-add", media("video.h264") + "#1:fps=23.976", "-add",
                                  work.path("styled.ttxt") + ":lang=eng", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QStringList expected = {
        "0:00:00.40,0:00:01.00 Plain first",
        "0:00:01.00,0:00:02.25 Some {\\i1}italic{\\r}\\Nand also {\\b1}{\\u1}{\\1c&HFF&}bold",
        // FFmpeg shows a highlight as the secondary colour: yellow, in ASS's blue-green-red.
        "0:00:02.50,0:00:03.70 Look {\\2c&H00ffff&}here",
    };
    EXPECT_EQ(assDialogues(work.path("out.mp4")), expected);
    // FFmpeg shows no blinking: the sample carries it all the same.
    const QByteArray bytes = readAll(work.path("out.mp4"));
    for (const char* box : {"hlit", "hclr", "blnk"})
        EXPECT_TRUE(bytes.contains(box)) << box;
}

TEST(MuxReadBack, ChaptersKeepTheirTimesInBothForms) {
    const struct {
        const char* file;
        QStringList entries;
    } cases[] = {
        {"chapters.txt", {"00:00:00.000 Opening", "00:00:01.000 Middle part"}},
        {"late_chapters.txt", {"00:00:01.000 Late start", "00:00:01.500 Second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WorkDir work;
        const RunResult r = runMuxer(
            {"-add", media("video.h264") + "#1:fps=23.976", "-add", media(c.file), "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        // MediaInfo shows the chapter track and the Nero chapter list as two menus; it
        // reads the track without its edit list, so a late first chapter shows at 0
        // unless the track starts with an empty sample.
        const auto report = inspect(work.path("out.mp4"));
        ASSERT_TRUE(report);
        ASSERT_EQ(trackCount(*report, "Menu"), 2);
        EXPECT_EQ(menuEntries(*report, 0), c.entries);
        EXPECT_EQ(menuEntries(*report, 1), c.entries);
        // The dump gives the chapter file back as it was.
        const RunResult dump = runMuxer({work.path("out.mp4"), "-dump-chap-ogg", "-out", "dump.txt"});
        ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
        EXPECT_EQ(readAll(work.path("dump.txt")), readAll(media(c.file)));
    }
}

TEST(MuxReadBack, RawStreamsWithoutFpsTakeTheRateTheyState) {
    const struct {
        const char* file;
        const char* rate;
        int frames;
    } cases[] = {
        {"video_5994_no_b.264", "60000/1001", 120},
        {"video_23976_pyramid.h264", "24000/1001", 48},
        {"video_2997.hevc", "30000/1001", 30},
        {"video_no_timing.h265", "25/1", 50}, // no timing: the muxer's default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WorkDir work;
        const RunResult r = runMuxer({"-add", media(c.file), "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(probe({"-select_streams", "v:0", "-show_entries", "stream=avg_frame_rate,nb_frames", "-of",
                         "csv=p=0", work.path("out.mp4")}),
                  QStringLiteral("%1,%2").arg(c.rate).arg(c.frames));
    }
}

// Which audio and subtitle track a player picks first: ":disable" leaves a track out of
// the enabled ones, ":group=" puts tracks of a kind in one alternate group, and ffprobe
// reads the enabled track of each kind as the default one.
TEST(MuxReadBack, DisabledTracksAreNotDefault) {
    struct Case {
        const char* name;
        QStringList options; // per -add: video, audio 1, audio 2, subtitle 1, subtitle 2
        QString defaults;    // disposition:default of the five tracks, in order
    };
    const Case cases[] = {
        {"nothing said: the first of each kind", {"", "", "", "", ""}, "1,1,0,1,0"},
        {"second of each kind chosen",
         {"", ":disable:group=2", ":group=2", ":disable:group=3", ":group=3"},
         "1,0,1,0,1"},
        {"first of each kind chosen",
         {"", ":group=2", ":disable:group=2", ":group=3", ":disable:group=3"},
         "1,1,0,1,0"},
        {"audio chosen, subtitles left alone", {"", ":disable", "", "", ""}, "1,0,1,1,0"},
    };
    const QStringList inputs{media("video.h264") + "#1", media("audio.m4a") + "#1", media("audio.ac3"),
                             media("subtitle.srt"), media("subtitle_second.srt")};
    for (const Case& c : cases) {
        WorkDir work;
        QStringList args;
        for (int i = 0; i < inputs.size(); ++i)
            args << "-add" << inputs[i] + c.options[i];
        const RunResult r = runMuxer(args + QStringList{"-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.output.toStdString();
        // One line per track; ffprobe ends some with a stray comma.
        QStringList defaults;
        for (const QString& line :
             probe({"-show_entries", "stream_disposition=default", "-of", "csv=p=0", work.path("out.mp4")})
                 .split('\n', Qt::SkipEmptyParts))
            defaults << line.section(',', 0, 0).trimmed();
        EXPECT_EQ(defaults.join(','), c.defaults) << c.name;
    }
}

TEST(MuxReadBack, BadEnableOptionsAreRefused) {
    for (const char* option : {":disabled", ":disable=1", ":group=x", ":group=70000", ":group="}) {
        WorkDir work;
        const RunResult r = runMuxer({"-add", media("audio.m4a") + option, "-new", "out.mp4"});
        EXPECT_NE(r.exitCode, 0) << option;
        EXPECT_FALSE(r.errorLines().isEmpty()) << option << ": " << r.output.toStdString();
        EXPECT_FALSE(QFile::exists(work.path("out.mp4"))) << option;
    }
}

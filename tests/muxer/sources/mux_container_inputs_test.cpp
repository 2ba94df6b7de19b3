// The files people bring: Matroska, QuickTime, transport streams and WebM as sources of
// video, audio and subtitles, FLAC and E-AC-3, ASS, WebVTT and MicroDVD subtitles, Matroska
// XML chapters, upper-case names. Each output is read back: the decoded pictures and the
// audio packets against the source, durations, sample entries, languages and titles,
// cue times, texts and styles (through FFmpeg's ASS output), chapter times and names.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <vector>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

QString probe(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One stream's frame hashes: decoded pictures for video (the stored form of H.264 may
// change from start codes to lengths), the packets themselves for audio. `shown` gets
// each decoded picture's time in the order the decoder gives them out.
QStringList frameHashes(const QString& file, const QString& stream, bool decode,
                        std::vector<qint64>* shown = nullptr) {
    QProcess p;
    QStringList args{"-v", "error", "-i", file, "-map", "0:" + stream};
    if (!decode)
        args << "-c"
             << "copy";
    else
        args << "-fps_mode"
             << "passthrough"; // every picture as decoded, none dropped or repeated
    args << "-f"
         << "framemd5"
         << "-";
    p.start(QStringLiteral("ffmpeg"), args);
    p.waitForFinished(120000);
    QStringList hashes;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (shown)
            shown->push_back(line.section(',', 2, 2).trimmed().toLongLong());
        hashes << line.section(',', 4, 4).trimmed() + "/" +
                      line.section(',', 5, 5).trimmed(); // size and hash
    }
    return hashes;
}

// From the first shown packet to the end of the last, as the packets say (a transport
// stream states no duration of its own worth trusting).
double packetSpan(const QString& file, const QString& stream) {
    double first = 1e9, end = -1e9;
    for (const QString& line : probe({"-select_streams", stream, "-show_entries",
                                      "packet=pts_time,duration_time", "-of", "csv=p=0", file})
                                   .split('\n')) {
        if (line.section(',', 0, 0).trimmed().isEmpty())
            continue; // side data
        const double pts = line.section(',', 0, 0).toDouble();
        first = std::min(first, pts);
        end = std::max(end, pts + line.section(',', 1, 1).toDouble());
    }
    return end - first;
}

// What a player reads of the first track of an output, in one reading.
struct OutputTrack {
    int streams = 0;
    QString sampleEntry, language, title;
    double duration = 0;
};

OutputTrack readOutputTrack(const QString& file) {
    const QJsonObject root =
        QJsonDocument::fromJson(
            probe({"-select_streams", "0", "-show_entries",
                   "format=nb_streams:stream=codec_tag_string,duration:stream_tags=language,"
                   "handler_name",
                   "-of", "json", file})
                .toUtf8())
            .object();
    OutputTrack track;
    track.streams = root["format"].toObject()["nb_streams"].toInt();
    const QJsonObject stream = root["streams"].toArray().first().toObject();
    track.sampleEntry = stream["codec_tag_string"].toString();
    track.duration = stream["duration"].toString().toDouble();
    track.language = stream["tags"].toObject()["language"].toString();
    track.title = stream["tags"].toObject()["handler_name"].toString();
    return track;
}

// The Dialogue lines FFmpeg makes of the first text track: times, text and styles.
QStringList dialogue(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-map", "0:s:0", "-f", "ass", "-"});
    p.waitForFinished(120000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Dialogue:"))
            lines << line.section(',', 1, 2) + "," + line.section(',', 9).trimmed();
    }
    return lines;
}

// One entry per stream (the chapter track last), whatever side data FFmpeg prints.
QStringList perStream(const QString& file, const QString& entry) {
    QStringList values;
    for (const QString& line : probe({"-show_entries", entry, "-of", "default=nw=1:nk=1", file}).split('\n'))
        values << line.trimmed();
    return values;
}

QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(MuxContainerInputs, TracksTakenByTheIdMediaInfoShows) {
    struct Case {
        const char* label;
        QString file;
        QString type; // MediaInfo's track type of the track taken
        int nth;      // which of that type
        QString sourceStream;
        QString sampleEntry;
        QString language; // in the output
        QString title;    // in the output, empty: not checked
        bool video;
    };
    const std::vector<Case> cases = {
        {"H.264 with B-frames in MKV", "full.mkv", "Video", 0, "v:0", "avc1", "und", {}, true},
        {"AAC in MKV", "full.mkv", "Audio", 0, "a:0", "mp4a", "eng", {}, false},
        {"AC-3 in MKV, titled", "full.mkv", "Audio", 1, "a:1", "ac-3", "fre", "French AC-3", false},
        {"HEVC in MOV", "hevc.mov", "Video", 0, "v:0", "", "ita", {}, true},
        {"H.264 in MPEG-TS (PID)", "h264_eac3.ts", "Video", 0, "v:0", "avc1", "und", {}, true},
        {"E-AC-3 in MPEG-TS (PID)", "h264_eac3.ts", "Audio", 0, "a:0", "ec-3", "spa", {}, false},
        {"E-AC-3 in M2TS (PID)", "h264_eac3.m2ts", "Audio", 0, "a:0", "ec-3", "spa", {}, false},
        {"VP9 in WebM", "vp9_opus.webm", "Video", 0, "v:0", "vp09", "und", {}, true},
        {"Opus in WebM", "vp9_opus.webm", "Audio", 0, "a:0", "Opus", "und", {}, false},
        {"FLAC", "audio.flac", "Audio", 0, "a:0", "fLaC", "und", {}, false},
        {"FLAC, upper-case name", "UPPER.FLAC", "Audio", 0, "a:0", "fLaC", "und", {}, false},
        {"raw E-AC-3", "audio.eac3", "Audio", 0, "a:0", "ec-3", "und", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString in = media(c.file);
        const auto report = inspect(in);
        ASSERT_TRUE(report);
        QString id = value(*report, c.type, "ID", c.nth);
        if (id.isEmpty())
            id = "1"; // a single-track file
        WorkDir work;
        const RunResult r = runMuxer({"-add", in + "#" + id, "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QString out = work.path("out.mp4");
        const OutputTrack got = readOutputTrack(out);
        EXPECT_EQ(got.streams, 1);
        if (!c.sampleEntry.isEmpty()) {
            EXPECT_EQ(got.sampleEntry, c.sampleEntry);
        }
        EXPECT_EQ(got.language, c.language);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(got.title, c.title);
        }
        std::vector<qint64> shown;
        EXPECT_EQ(frameHashes(out, "0", c.video, &shown), frameHashes(in, c.sourceStream, c.video));
        // Within one frame (video) or one audio frame of the source.
        const double in_duration = packetSpan(in, c.sourceStream);
        if (in_duration > 0) {
            EXPECT_NEAR(got.duration, in_duration, c.video ? 0.042 : 0.033);
        }
        if (c.video) {
            // Shown in rising order: no two pictures at one time, none out of turn.
            for (size_t i = 1; i < shown.size(); ++i)
                ASSERT_GT(shown[i], shown[i - 1]) << "picture " << i;
        }
        if (c.sampleEntry == "fLaC") {
            EXPECT_TRUE(readAll(out).contains("dfLa"));
        }
        if (c.sampleEntry == "ec-3") {
            EXPECT_TRUE(readAll(out).contains("dec3"));
        }
    }
}

TEST(MuxContainerInputs, WholeMkvWithSubtitlesAndChapters) {
    WorkDir work;
    const QString in = media("full.mkv");
    const RunResult r = runMuxer({"-add", in, "-add", media("full_chapters.xml"), "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QString out = work.path("out.mp4");
    EXPECT_EQ(perStream(out, "stream=codec_name").mid(0, 5),
              QStringList({"h264", "aac", "ac3", "mov_text", "mov_text"}));
    EXPECT_EQ(perStream(out, "stream_tags=language").mid(0, 5),
              QStringList({"und", "eng", "fre", "ger", "jpn"}));
    EXPECT_EQ(
        probe({"-show_entries", "chapter=start_time:chapter_tags=title", "-of", "csv=p=0", out}).split('\n'),
        QStringList({"0.000000,Opening", "1.000000,Middle part"}));
    // The SRT track, as the source shows it (the source keeps FFmpeg's 21 ms lead-in).
    const QStringList srt = dialogue(out);
    ASSERT_GE(srt.size(), 2) << srt.join('\n').toStdString();
    EXPECT_TRUE(srt.contains("0:00:00.22,0:00:00.92,Hello there")) << srt.join('\n').toStdString();
    EXPECT_TRUE(srt.contains("0:00:01.02,0:00:01.82,Second line")) << srt.join('\n').toStdString();
    // The ASS track: one line that the tags it cannot show were dropped from.
    EXPECT_EQ(r.output.count("4 style override tags ignored"), 1) << r.output.toStdString();
}

TEST(MuxContainerInputs, SubtitleFilesToTimedText) {
    struct Case {
        const char* label;
        QStringList adds;
        QStringList lines; // start,end,text as FFmpeg's ASS output shows them
    };
    const QString video = media("full.mkv") + "#1"; // 23.976 frames a second
    const std::vector<Case> cases = {
        {"ASS with styles and overlapping events",
         {media("styled.ass")},
         {"0:00:00.50,0:00:01.00,First {\\i1}italic{\\r} line",
          "0:00:01.00,0:00:01.50,First {\\i1}italic{\\r} line\\N{\\b1}{\\1c&HFF&}Shout",
          "0:00:01.50,0:00:01.80,{\\b1}{\\1c&HFF&}Shout",
          "0:00:01.90,0:00:02.40,{\\u1}Under{\\r}\\N{\\1c&HFF00&}green"}},
        {"SSA name, upper case", {"STYLED.SSA"}, {"0:00:00.50,0:00:01.00,First {\\i1}italic{\\r} line"}},
        {"WebVTT with settings, comments, a style block and identifiers",
         {media("cues.vtt")},
         {"0:00:00.30,0:00:01.10,Hello {\\b1}bold{\\r} & {\\1c&HFF&}red",
          "0:00:01.50,0:00:02.00,{\\i1}Second"}},
        {"MicroDVD with a rate line",
         {media("rate_line.sub")},
         {"0:00:01.00,0:00:02.00,First\\N{\\i1}second line", "0:00:02.40,0:00:03.00,{\\1c&HFF&}Red"}},
        {"MicroDVD timed by the video", {video, media("no_rate.sub")}, {"0:00:01.00,0:00:02.00,First"}},
        {"MicroDVD timed by :fps=", {media("no_rate.sub") + ":fps=25"}, {"0:00:00.96,0:00:01.92,First"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WorkDir work;
        ASSERT_TRUE(copyFile(media("styled.ass"), work.path("STYLED.SSA")));
        QStringList args;
        for (const QString& add : c.adds)
            args << "-add" << add;
        const RunResult r = runMuxer(args << "-new"
                                          << "out.mp4");
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QStringList shown = dialogue(work.path("out.mp4"));
        for (const QString& line : c.lines)
            EXPECT_TRUE(shown.contains(line)) << line.toStdString() << " not in\n"
                                              << shown.join('\n').toStdString();
    }
}

TEST(MuxContainerInputs, RefusedWithTheKindAndTheReason) {
    WorkDir work;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-t", "0.5", "-i", "sine", "-c:a", "wmav2", work.path("music.wma")}));
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-t", "0.5", "-i", "sine", "-c:a", "pcm_s16le", work.path("pcm.mkv")}));
    ASSERT_TRUE(copyFile(media("no_rate.sub"), work.path("alone.sub")));
    const QString pgsId = value(*inspect(media("pgs.mkv")), "Text", "ID");
    const QStringList before = listing(work.path("."));
    struct Case {
        const char* label;
        QString add;
        QString says;
    } cases[] = {
        {"PGS inside MKV", media("pgs.mkv") + "#" + pgsId,
         "track " + pgsId + " (PGS subtitles): image subtitles cannot be stored in this MP4 as text"},
        {"a whole MKV with PGS", media("pgs.mkv"), "(PGS subtitles): image subtitles cannot be stored"},
        {"WMA", work.path("music.wma"), "is a Windows Media (ASF) file: WMA and WMV cannot be stored"},
        {"PCM inside MKV", work.path("pcm.mkv") + "#1", "(pcm_s16le audio): PCM audio cannot be written"},
        {"MicroDVD without any rate", work.path("alone.sub"), "no frame rate is known"},
        {"a track number the MKV lacks", media("full.mkv") + "#9", "no track with ID 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult r = runMuxer({"-add", c.add, "-new", "out.mp4"});
        EXPECT_NE(r.exitCode, 0);
        ASSERT_EQ(r.errorLines().size(), 1) << r.output.toStdString();
        EXPECT_TRUE(r.errorLines().first().contains(c.says)) << r.errorLines().first().toStdString();
        EXPECT_FALSE(r.errorLines().first().endsWith("Invalid argument"));
        EXPECT_EQ(listing(work.path(".")), before);
    }
}

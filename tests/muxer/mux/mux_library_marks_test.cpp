// What media libraries and players read of a file: forced subtitle tracks, and the
// file's tags and cover, each read back by MediaInfo and ffprobe and the cover to the
// byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

namespace {

// Runs ffprobe with errors only and the default writer without section wrappers (nw=1). It returns
// each non-empty output line and does not check the exit code.
QStringList probeLines(const QStringList& args) {
    const RunResult r =
        run(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-of", "default=nw=1"} + args);
    return r.output.trimmed().split('\n', Qt::SkipEmptyParts);
}

// The bytes of the file's cover: the data box inside "covr" (after its type and locale).
QByteArray coverBytes(const QByteArray& file) {
    // Uses the first "covr" found in the file, which needs at least its 4-byte box size before it
    // and a "data" box right after. That box's payload starts 16 bytes into it, after size, type,
    // kind and locale. A data box of 1000 bytes therefore yields 984 bytes of picture.
    const qsizetype covr = file.indexOf("covr");
    // No such box gives an empty result, so the byte comparison with the picture then fails.
    if (covr < 4 || file.mid(covr + 8, 4) != "data")
        return {};
    const quint32 dataSize = quint32(quint8(file[covr + 4])) << 24 | quint32(quint8(file[covr + 5])) << 16 |
                             quint32(quint8(file[covr + 6])) << 8 | quint32(quint8(file[covr + 7]));
    return file.mid(covr + 4 + 16, qsizetype(dataSize) - 16);
}

// Lists every entry, hidden ones included, sorted by name. Two listings compare equal only when
// the folder holds the same names.
QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(LibraryMarks, AForcedSubtitleIsReadAsForcedAndTheOtherIsNot) {
    WorkDir work;
    // txtflags=0xC0000000 is given only on the first subtitle, and the test expects that one alone
    // to read as forced. The second subtitle carries no flags.
    const RunResult r = runMuxer({"-add", media("video_only.mp4") + "#1", "-add",
                                  media("subtitle.srt") + ":lang=eng:ID=3:txtflags=0xC0000000", "-add",
                                  media("subtitle_second.srt") + ":lang=fre:ID=4", "-new", "out.mp4"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const auto report = inspect(work.path("out.mp4"));
    ASSERT_TRUE(report);
    EXPECT_EQ(value(*report, "Text", "Forced", 0), "Yes");
    EXPECT_EQ(value(*report, "Text", "Forced", 1), "No");
    // ffprobe lists the subtitle streams in file order, so the forced line must come first.
    EXPECT_EQ(probeLines({"-select_streams", "s", "-show_entries", "stream_disposition=forced", "out.mp4"}),
              (QStringList{"DISPOSITION:forced=1", "DISPOSITION:forced=0"}));
}

TEST(LibraryMarks, TagsAndCoverOfAFilmAndOfAnEpisodeAreReadBack) {
    WorkDir work;
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", work.path("cover.jpg")}));
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=32x32", "-frames:v", "1", work.path("folder.png")}));
    struct Case {
        const char* name;
        QString tags;
        QString cover;
        // MediaInfo's General values and ffprobe's format tags expected.
        QList<QPair<QString, QString>> mediaInfo;
        QStringList probeTags;
        QString coverCodec;
    };
    // The film row shows tag values keeping ": " and "C:\\". The episode row shows tag names in
    // any letter case and the names tvshow, tvepisode and artwork being taken.
    const QList<Case> cases = {
        {"film",
         "name=Arrival: First Contact:created=2016:genre=Science Fiction:sdesc=A linguist, C:\\ and "
         "more:media=9:cover=" +
             work.path("cover.jpg"),
         work.path("cover.jpg"),
         {{"Title", "Arrival: First Contact"},
          {"Recorded_Date", "2016"},
          {"Genre", "Science Fiction"},
          {"Description", "A linguist, C:\\ and more"},
          // Media kind 9, a film to Apple's and Plex's libraries; MediaInfo keeps the
          // kind's old iTunes name.
          {"ContentType", "Short Film"},
          {"Cover", "Yes"}},
         {"TAG:title=Arrival: First Contact", "TAG:date=2016", "TAG:genre=Science Fiction",
          "TAG:description=A linguist, C:\\ and more", "TAG:media_type=9"},
         "mjpeg"},
        {"episode, MP4Box's other tag names in other cases",
         "TITLE=Pilot:tvshow=The Show:TVSeason=1:tvepisode=2:media=10:artwork=" + work.path("folder.png"),
         work.path("folder.png"),
         {{"Title", "Pilot"},
          {"Collection", "The Show"},
          {"Season", "1"},
          {"Part", "2"},
          {"ContentType", "TV Show"},
          {"Cover", "Yes"}},
         {"TAG:title=Pilot", "TAG:show=The Show", "TAG:episode_sort=2", "TAG:season_number=1",
          "TAG:media_type=10"},
         "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous row's output so that an old file cannot pass this row's checks.
        QFile::remove(work.path("out.mp4"));
        const RunResult r = runMuxer({"-add", media("video_only.mp4") + "#1", "-add", media("subtitle.srt"),
                                      "-itags", c.tags, "-new", "out.mp4"});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        const auto report = inspect(work.path("out.mp4"));
        ASSERT_TRUE(report);
        for (const auto& [name, expected] : c.mediaInfo)
            EXPECT_EQ(value(*report, "General", name), expected) << name.toStdString();
        const QStringList tags = probeLines({"-show_entries", "format_tags", "out.mp4"});
        for (const QString& tag : c.probeTags)
            EXPECT_TRUE(tags.contains(tag)) << tag.toStdString() << " in\n" << tags.join('\n').toStdString();
        // The cover must show up as a second video stream marked attached_pic, in the picture's
        // own codec, after the h264 video.
        EXPECT_EQ(probeLines({"-select_streams", "v", "-show_entries",
                              "stream=codec_name:stream_disposition=attached_pic", "out.mp4"}),
                  (QStringList{"codec_name=h264", "DISPOSITION:attached_pic=0", "codec_name=" + c.coverCodec,
                               "DISPOSITION:attached_pic=1"}));
        EXPECT_EQ(coverBytes(readAll(work.path("out.mp4"))), readAll(c.cover));
        // The index stays at the front, the tags and cover in the room kept for it.
        const QByteArray written = readAll(work.path("out.mp4"));
        // "moov" before "mdat" means the index sits at the front of the file.
        EXPECT_LT(written.indexOf("moov"), written.indexOf("mdat"));
    }
}

TEST(LibraryMarks, BadTagsAndFlagsAreRefusedWithTheirReasonAndLeaveNothing) {
    WorkDir work;
    // A .jpg whose bytes are text, so the refusal must come from reading the content.
    ASSERT_TRUE(writeAll(work.path("not a picture.jpg"), "hello"));
    struct Case {
        const char* name;
        QStringList extra;
        QString addOptions;
        QString error;
    };
    const QList<Case> cases = {
        {"unknown tag", {"-itags", "artist=y:name=x"}, {}, "Error: unknown tag \"artist\" in -itags"},
        {"tag twice", {"-itags", "show=a:tvshow=b"}, {}, "Error: tag \"tvshow\" given twice in -itags"},
        {"season not a number", {"-itags", "season=one"}, {}, "Error: bad -itags season \"one\""},
        {"cover missing", {"-itags", "cover=" + work.path("none.jpg")}, {}, "Error: cannot read the cover"},
        {"cover not a picture",
         {"-itags", "cover=" + work.path("not a picture.jpg")},
         {},
         "is neither a JPEG nor a PNG picture"},
        {"itags twice", {"-itags", "name=a", "-itags", "name=b"}, {}, "Error: -itags given twice"},
        {"bad display flags", {}, ":txtflags=0xZZ", "Error: bad text display flags \"0xZZ\""},
    };
    // Taken once before any run. Every refused run must leave exactly these entries, with no
    // out.mp4 and no partial file.
    const QStringList before = listing(work.path("."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runMuxer(QStringList{"-add", media("video_only.mp4") + "#1", "-add",
                                                 media("subtitle.srt") + c.addOptions} +
                                     c.extra + QStringList{"-new", "out.mp4"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.output.contains(c.error)) << r.output.toStdString();
        EXPECT_EQ(listing(work.path(".")), before);
    }
}

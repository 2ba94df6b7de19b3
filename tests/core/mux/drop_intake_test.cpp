// Sorting a drop without a window: each file read once, text under a media name never
// handed to MediaInfo and never a video, files the user gave up on left out.

#include "mux/drop_intake.h"
#include "mux/drop_sorting.h"
#include "support/test_env.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

TEST(DropIntake, EachFileIsReadOnceAndTextUnderAMediaNameIsNeitherReadNorAVideo) {
    QTemporaryDir dir;
    const QString text = dir.filePath("subtitles saved as.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    }
    const QString video = corvane::testing::testMedia("video_only.mp4");
    const QString audio = corvane::testing::testMedia("audio.m4a");
    const QString givenUp = corvane::testing::testMedia("with_chapters.mp4");
    QStringList asked;
    QStringList leftOut;
    const MediaInfoInspector media;
    DropReader reader([&](const QString& path) -> std::optional<MediaReport> {
        asked << path;
        if (path == givenUp) {
            leftOut << path;
            return std::nullopt;
        }
        return media.inspect(path);
    });
    const SortedDrop sorted = sortDrop({text, video, audio, givenUp}, reader, leftOut);
    EXPECT_EQ(asked, QStringList({video, givenUp})); // .m4a is audio by its name alone
    EXPECT_TRUE(reader.isText(text));
    EXPECT_FALSE(reader.isVideo(text));
    EXPECT_EQ(sorted.leftOut, QStringList({givenUp}));
    EXPECT_EQ(sorted.kept, QStringList({text, video, audio}));
    EXPECT_FALSE(sorted.season); // the text is no second video
    // The text goes where an unreadable ".mp4" goes: to the video frame, which refuses it.
    EXPECT_EQ(sorted.plan.video, text);
    EXPECT_TRUE(sorted.plan.audio.contains(audio));

    // Two videos are a season; no file is read twice.
    asked.clear();
    leftOut.clear();
    const QString second = corvane::testing::testMedia("with_chapters.mp4");
    DropReader seasonReader([&](const QString& path) -> std::optional<MediaReport> {
        asked << path;
        return media.inspect(path);
    });
    EXPECT_TRUE(sortDrop({video, second, text}, seasonReader, leftOut).season);
    EXPECT_EQ(asked, QStringList({video, second}));
    EXPECT_EQ(seasonVideos({video, second, text, video}, seasonReader).size(), 2u);
    EXPECT_EQ(asked.size(), 2);
}

// The files beside a video offered with it: those of its name that neither a track nor
// the drop holds, and none once the video is not the setup's.
TEST(DropIntake, CompanionsOfferedAreTheVideosFilesNotYetHeld) {
    QTemporaryDir dir;
    const QString video = dir.filePath("Film.mkv");
    const QStringList files{video, dir.filePath("Film.eng.srt"), dir.filePath("Film.fre.srt"),
                            dir.filePath("Film.ac3"), dir.filePath("Other.srt")};
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MuxSetup setup;
    setup.videoInput = video;
    setup.subtitleTracks[0].input = dir.filePath("Film.eng.srt");
    const auto names = [](const std::vector<Sidecar>& offered) {
        QStringList found;
        for (const Sidecar& sidecar : offered)
            found << QFileInfo(sidecar.path).fileName();
        return found;
    };
    EXPECT_EQ(names(companionsOffered(setup, video, {})), QStringList({"Film.ac3", "Film.fre.srt"}));
    EXPECT_EQ(names(companionsOffered(setup, video, {dir.filePath("Film.ac3")})),
              QStringList({"Film.fre.srt"}));
    setup.videoInput = dir.filePath("Other.mkv");
    EXPECT_TRUE(companionsOffered(setup, video, {}).empty());
}

// The sorting runs on a worker and tells each file it reads; a stopped sorting still
// ends, marked stopped, so the caller knows to drop its plan.
TEST(DropIntake, ADropIsSortedOffTheCallersThreadAndCanBeStopped) {
    const MediaInfoInspector inspector;
    const QString video = corvane::testing::testMedia("video_only.mp4");
    const QString audio = corvane::testing::testMedia("audio.m4a");
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "sorted");
        DropSorting sorting(inspector);
        QStringList told;
        QObject::connect(&sorting, &DropSorting::fileReadingStarted,
                         [&](int index, const QString&) { told << QStringLiteral("start %1").arg(index); });
        QObject::connect(&sorting, &DropSorting::fileReadingEnded,
                         [&](int index) { told << QStringLiteral("end %1").arg(index); });
        std::optional<std::pair<SortedDrop, bool>> result;
        QEventLoop loop;
        QObject::connect(&sorting, &DropSorting::sorted, [&](const SortedDrop& drop, bool stopped) {
            result = std::make_pair(drop, stopped);
            loop.quit();
        });
        sorting.start({audio, video});
        EXPECT_TRUE(sorting.busy());
        if (stop)
            sorting.stop();
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(result);
        EXPECT_FALSE(sorting.busy());
        EXPECT_EQ(result->second, stop);
        if (stop) {
            EXPECT_TRUE(told.isEmpty()) << told.join(',').toStdString();
            continue;
        }
        // Only the ".mp4" needs reading to tell a video from an audio file.
        EXPECT_EQ(told, QStringList({"start 1", "end 1"}));
        EXPECT_EQ(result->first.plan.video, video);
        EXPECT_EQ(result->first.plan.audio, QStringList({audio}));
    }
}

// Videos of a batch without tracks of their own take the main window's only when the
// user says so; with nothing to share, or every video with a track, nothing is asked.
TEST(DropIntake, SharedFilesAreAskedAboutOnlyWhenSomeVideoLacksItsOwn) {
    MuxSetup matched;
    matched.videoInput = "/v/a.mkv";
    matched.subtitleTracks[0].input = "/v/a.srt";
    MuxSetup ownAudio;
    ownAudio.videoInput = "/v/c.mkv";
    ownAudio.audioTracks[0].input = "/v/c.mkv";
    MuxSetup bare;
    bare.videoInput = "/v/b.mkv";
    MuxSetup withFiles;
    withFiles.audioTracks[0].input = "/v/music.m4a";
    const MuxSetup empty;
    EXPECT_FALSE(sharedFilesQuestion(withFiles, {matched, ownAudio}));
    EXPECT_FALSE(sharedFilesQuestion(empty, {bare}));
    EXPECT_EQ(
        sharedFilesQuestion(withFiles, {matched, bare}),
        "1 of the videos has no audio, subtitle or chapter track of its own.\n\nQueue it with the audio, "
        "subtitle and chapter files of the main window?");
    EXPECT_TRUE(sharedFilesQuestion(withFiles, {bare, bare})->startsWith("2 of the videos have"));
}

// A batch comes in the order people count its names, whatever order the dialog gave,
// and never takes the program's own outputs, by their name or as a job's output.
TEST(DropIntake, ABatchIsInNameOrderWithoutTheProgramsOutputs) {
    QTemporaryDir dir;
    const QString source = corvane::testing::testMedia("video_only.mp4");
    QStringList given;
    for (const char* name : {"Show E10.mp4", "Show E2.mp4", "Show E1.mp4", "Show E1.muxed_output.mp4",
                             "Show E2.MUXED_OUTPUT.MP4", "Mine.mp4"}) {
        ASSERT_TRUE(QFile::copy(source, dir.filePath(name))) << name;
        given << dir.filePath(name);
    }
    const MediaInfoInspector media;
    DropReader reader([&](const QString& path) { return media.inspect(path); });
    QStringList order;
    for (const VideoSidecars& video : seasonVideos(given, reader, {dir.filePath("Mine.mp4")})) {
        order << QFileInfo(video.video).fileName();
        for (const Sidecar& sidecar : video.sidecars)
            ADD_FAILURE() << sidecar.path.toStdString();
    }
    EXPECT_EQ(order, QStringList({"Show E1.mp4", "Show E2.mp4", "Show E10.mp4"}));
}

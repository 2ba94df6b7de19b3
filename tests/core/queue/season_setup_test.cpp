// Each episode of a season set up from its own files, read with MediaInfo.
#include "queue/season_setup.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace corvane;

namespace {
// "kind file#track lang title [default]" per track of the setup that holds a file.
QStringList described(const MuxSetup& setup) {
    QStringList out;
    out << QStringLiteral("video %1#%2 %3 %4")
               .arg(QFileInfo(setup.videoInput.value_or(QString())).fileName())
               .arg(setup.videoTrackId.value_or(0))
               .arg(setup.videoLanguageCode, setup.videoTitle.value_or(QString()));
    for (const AudioTrackSetup& t : setup.audioTracks)
        if (t.input)
            out << QStringLiteral("audio %1#%2 %3 %4%5")
                       .arg(QFileInfo(*t.input).fileName())
                       .arg(t.chosenId.value_or(0))
                       .arg(t.languageCode, t.title.value_or(QString()),
                            t.defaultTrack ? QStringLiteral(" default") : QString());
    for (const SubtitleTrackSetup& t : setup.subtitleTracks)
        if (t.input)
            out << QStringLiteral("subtitle %1#%2 %3%4")
                       .arg(QFileInfo(*t.input).fileName())
                       .arg(t.trackId)
                       .arg(t.languageCode, t.defaultTrack ? QStringLiteral(" default") : QString());
    if (setup.chapterInput)
        out << QStringLiteral("chapters %1").arg(QFileInfo(*setup.chapterInput).fileName());
    return out;
}

class SeasonSetup : public ::testing::Test {
  protected:
    QString place(const QString& media, const QString& name) {
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(QFile::copy(corvane::testing::testMedia(media), path)) << name.toStdString();
        return path;
    }
    SeasonJob jobOf(const QString& video) {
        return seasonJob(findSidecars(video, frameSidecarKinds()), media);
    }

    QTemporaryDir dir;
    const MediaInfoInspector media;
};
} // namespace

// The episode's own audio tracks all go in with their languages and titles, the files
// beside it after them with the languages their names give; the audio in the original
// language (the episode's first) is the default, whatever the files beside it hold.
TEST_F(SeasonSetup, AnEpisodeKeepsItsOwnTracksAndTakesTheFilesBesideIt) {
    const QString video = place("three_audio.mp4", "My Show [2024] - S01E01 (Part 01).mp4");
    place("audio.ac3", "My Show [2024] - S01E01 (Part 01).de.ac3");
    place("subtitle.srt", "My Show [2024] - S01E01 (Part 01).fr.srt");
    place("subtitle.srt", "My Show [2024] - S01E01 (Part 01).pt-BR.srt");
    place("chapters.txt", "My Show [2024] - S01E01 (Part 01).txt");
    SeasonJob job = jobOf(video);
    EXPECT_EQ(job.originalLanguage, "eng");
    EXPECT_EQ(described(job.setup),
              QStringList({"video My Show [2024] - S01E01 (Part 01).mp4#1 und ",
                           "audio My Show [2024] - S01E01 (Part 01).mp4#2 eng English Stereo default",
                           "audio My Show [2024] - S01E01 (Part 01).mp4#3 ger German Stereo",
                           "audio My Show [2024] - S01E01 (Part 01).mp4#4 jpn Japanese Commentary",
                           "audio My Show [2024] - S01E01 (Part 01).de.ac3#1 ger ",
                           "subtitle My Show [2024] - S01E01 (Part 01).fr.srt#1 fre",
                           "subtitle My Show [2024] - S01E01 (Part 01).pt-BR.srt#1 por",
                           "chapters My Show [2024] - S01E01 (Part 01).txt"}));
    EXPECT_EQ(job.setup.output,
              QDir(dir.path()).filePath("My Show [2024] - S01E01 (Part 01).muxed_output.mp4"));

    // Left out, the default goes, and no other track speaks the original language.
    leaveOutPart(job, EpisodePart::Audio, 0);
    leaveOutPart(job, EpisodePart::Chapters);
    leaveOutPart(job, EpisodePart::Subtitle, 1);
    EXPECT_EQ(described(job.setup),
              QStringList({"video My Show [2024] - S01E01 (Part 01).mp4#1 und ",
                           "audio My Show [2024] - S01E01 (Part 01).mp4#3 ger German Stereo",
                           "audio My Show [2024] - S01E01 (Part 01).mp4#4 jpn Japanese Commentary",
                           "audio My Show [2024] - S01E01 (Part 01).de.ac3#1 ger ",
                           "subtitle My Show [2024] - S01E01 (Part 01).fr.srt#1 fre"}));
}

// The video's language and title are the episode's own, and its language is the
// original one: the French audio of an English video stays the default its file marks
// only until a file beside it brings the English one.
TEST_F(SeasonSetup, TheVideosLanguageIsTheOriginalOne) {
    const QString video = place("with_chapters.mp4", "Ep.mp4");
    SeasonJob alone = jobOf(video);
    EXPECT_EQ(described(alone.setup),
              QStringList({"video Ep.mp4#1 eng Main Video", "audio Ep.mp4#2 fre French Stereo default"}));
    // Its own chapters are not taken: said, with the way to have them.
    EXPECT_EQ(alone.notes, QStringList({"Ep.mp4 carries chapters, which its job leaves out; a chapter file "
                                        "beside it (\"Ep.txt\") is taken."}));
    place("audio.m4a", "Ep.en.m4a");
    const SeasonJob withEnglish = jobOf(video);
    EXPECT_EQ(described(withEnglish.setup),
              QStringList({"video Ep.mp4#1 eng Main Video", "audio Ep.mp4#2 fre French Stereo",
                           "audio Ep.en.m4a#1 eng  default"}));
    EXPECT_FALSE(hasNoTracksOfItsOwn(withEnglish.setup));

    // A video with nothing of its own takes the main window's files only when asked to.
    SeasonJob bare = jobOf(place("video_only.mp4", "Bare.mp4"));
    EXPECT_TRUE(hasNoTracksOfItsOwn(bare.setup));
    MuxSetup base;
    base.audioTracks[0].input = "/elsewhere/music.m4a";
    base.audioTracks[0].chosenId = 1;
    takeBaseFiles(bare.setup, base);
    EXPECT_EQ(bare.setup.audioTracks[0].input, "/elsewhere/music.m4a");
    EXPECT_EQ(bare.setup.videoInput, QDir(dir.path()).filePath("Bare.mp4"));
}

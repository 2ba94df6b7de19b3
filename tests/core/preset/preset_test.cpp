// Presets: the options of a setup kept under a name, given to a season's episodes with
// the show, season and episode their names give, and their file read back or set
// aside whole when damaged.

#include "mux/mux_command.h"
#include "preset/preset_book.h"
#include "preset/preset_file.h"
#include "queue/episode_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// An episode's setup as "Add Videos" forms it: the video, one audio and one subtitle
// file beside it, nothing else chosen.
MuxSetup episodeSetup(const QString& folder, const QString& stem) {
    MuxSetup setup;
    setup.videoInput = folder + "/" + stem + ".mkv";
    setup.videoTrackId = 1;
    setup.audioTracks[0].input = folder + "/" + stem + ".ac3";
    setup.audioTracks[0].offerChoices({{1, "AC-3"}});
    setup.subtitleTracks[0].input = folder + "/" + stem + ".en.srt";
    SubtitleTrackSetup forced;
    forced.input = folder + "/" + stem + ".forced.srt";
    setup.subtitleTracks.push_back(forced);
    setup.setDefaultOutput(*setup.videoInput);
    return setup;
}

// The same choices made by hand in the window for one episode.
MuxSetup chosenByHand(MuxSetup setup, const QString& outputFolder, int season, int episode) {
    setup.videoLanguageCode = "jpn";
    setup.audioTracks[0].languageCode = "jpn";
    setup.audioTracks[0].title = "Original";
    setup.audioTracks[0].delayMs = -120;
    setup.subtitleTracks[0].languageCode = "eng";
    setup.subtitleTracks[0].title = "Full";
    setup.subtitleTracks[1].languageCode = "eng";
    setup.subtitleTracks[1].title = "Signs";
    setup.subtitleTracks[1].forced = true;
    setup.subtitleTracks[1].defaultTrack = true;
    setup.tags.show = "The Show";
    setup.tags.season = season;
    setup.tags.episode = episode;
    setup.tags.year = 2021;
    setup.tags.genre = "Animation";
    setup.tags.cover = "/shows/The Show/folder.jpg";
    setup.chooseOutput(outputFolder + "/" + QFileInfo(*setup.output).fileName());
    return setup;
}

} // namespace

TEST(Presets, EpisodeNumbersAndShowComeFromTheNames) {
    struct Case {
        const char* path;
        std::optional<EpisodeName> name;
        QString show; // of withEpisodeTags, with no show set before
    };
    const Case cases[] = {
        {"/tv/The.Show.S01E02.1080p.mkv", EpisodeName{"The Show", 1, 2}, "The Show"},
        {"/tv/The Show - s1e12 - Title.mp4", EpisodeName{"The Show", 1, 12}, "The Show"},
        {"/tv/Show_Name_2x03.avi", EpisodeName{"Show Name", 2, 3}, "Show Name"},
        {"/tv/Other Show/Season 2/S02E05.mkv", EpisodeName{"", 2, 5}, "Other Show"},
        {"/tv/Other Show/S02 E05.mkv", EpisodeName{"", 2, 5}, "Other Show"},
        {"/films/Arrival.2016.1080p.mkv", std::nullopt, ""},
        {"/films/H264.mkv", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<EpisodeName> name = episodeFromName(QFileInfo(c.path).fileName());
        ASSERT_EQ(name.has_value(), c.name.has_value());
        if (name) {
            EXPECT_EQ(name->show, c.name->show);
            EXPECT_EQ(name->season, c.name->season);
            EXPECT_EQ(name->episode, c.name->episode);
        }
        const LibraryTags tags = withEpisodeTags(LibraryTags{}, c.path);
        EXPECT_EQ(tags.show, c.show);
        EXPECT_EQ(tags.episode, c.name ? std::optional<int>(c.name->episode) : std::nullopt);
    }
    // A show the tags already name (a preset's) is kept.
    LibraryTags named;
    named.show = "The Show (2021)";
    EXPECT_EQ(withEpisodeTags(named, "/tv/The.Show.S01E02.mkv").show, "The Show (2021)");
}

TEST(Presets, APresetAppliedToASeasonGivesTheCommandsOfTheSameChoicesMadeByHand) {
    QTemporaryDir dir;
    const QString out = dir.filePath("library");
    // The choices made once by hand for the first episode, saved as a preset.
    const MuxSetup first = chosenByHand(episodeSetup("/shows/The Show", "The.Show.S01E01"), out, 1, 1);
    PresetBook book(preset_file::pathBeside(dir.filePath("config.ini")));
    ASSERT_FALSE(book.load());
    ASSERT_FALSE(book.save(presetOf(first, "  Anime season  ")));
    // Read back from its file, as the next start of the program reads it.
    PresetBook again(preset_file::pathBeside(dir.filePath("config.ini")));
    ASSERT_FALSE(again.load());
    ASSERT_EQ(again.names(), QStringList{"Anime season"});
    const std::optional<Preset> preset = *again.find("Anime season");

    for (int episode = 1; episode <= 3; ++episode) {
        SCOPED_TRACE(episode);
        const QString stem = QStringLiteral("The.Show.S01E%1").arg(episode, 2, 10, QLatin1Char('0'));
        MuxSetup batch = episodeSetup("/shows/The Show", stem);
        libraryReadyEpisode(batch, *batch.videoInput, preset);
        const MuxSetup byHand = chosenByHand(episodeSetup("/shows/The Show", stem), out, 1, episode);
        EXPECT_EQ(MuxCommand::form("MP4Box", batch).arguments, MuxCommand::form("MP4Box", byHand).arguments);
    }
}

TEST(Presets, ADamagedFileIsSetAsideWithItsBytesAndReadsAsNoPresets) {
    QTemporaryDir dir;
    const QString path = preset_file::pathBeside(dir.filePath("config.ini"));
    Preset good;
    good.name = "Films";
    good.tags.genre = "Drama";
    const QByteArray written = preset_file::serialise({good});
    struct Case {
        const char* label;
        QByteArray bytes;
        QString reason;
    };
    QByteArray badLanguage = written;
    badLanguage.replace("\"videoLanguage\": \"und\"", "\"videoLanguage\": \"xx -add\"");
    QByteArray cutTitle = written;
    cutTitle.replace("\"videoTitle\": null", "\"videoTitle\": \"a:lang=eng\"");
    QByteArray badTag = written;
    badTag.replace("\"tags\": {", "\"tags\": {\"season\": \"one\", ");
    const Case cases[] = {
        {"not JSON", "{\"format\": \"corvane-presets\", ", "it is not JSON"},
        {"someone else's", "{\"presets\": []}", "it is not a file of this program's presets"},
        {"later version", QByteArray(written).replace("\"version\": 1", "\"version\": 7"), "version"},
        {"language", badLanguage, "preset \"Films\": \"videoLanguage\" is no language code"},
        {"title the muxer would cut", cutTitle, "\"videoTitle\": A title cannot contain \":lang=\""},
        {"season not a number", badTag, "tag \"season\" is not a whole number"},
        {"empty", "", "it is not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        PresetBook book(path);
        const std::optional<QString> told = book.load();
        ASSERT_TRUE(told);
        EXPECT_TRUE(told->contains(c.reason)) << told->toStdString();
        EXPECT_TRUE(book.presets().empty());
        // Its bytes kept beside it under another name; the presets file itself is gone,
        // so the next save starts a good one.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        EXPECT_TRUE(left[0].startsWith("presets.json.invalid-"));
        QFile kept(dir.filePath(left[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_FALSE(book.save(good));
        EXPECT_EQ(PresetBook(path).load(), std::nullopt);
    }
}

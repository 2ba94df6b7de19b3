// The model's own rules on real media: where files go, what a file offers as audio,
// which titles the muxer reads back exactly.
#include "media/media_report.h"
#include "mux/audio_track_choice.h"
#include "mux/input_kinds.h"
#include "mux/mux_command.h"
#include "mux/subtitle_track_choice.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A default inspector is built on every call, so each call reads the file afresh.
std::optional<MediaReport> inspect(const QString& path) {
    return MediaInfoInspector().inspect(path);
}

} // namespace

// Each path is checked against all four kinds: listed kinds must accept it and every other kind
// must refuse it. For example, "/v/a.mp4" is taken by Video and Audio but refused as Subtitle and
// Chapter, and an empty list means every frame refuses the file.
TEST(InputRules, ExtensionsDecideTheFrame) {
    const struct {
        QString path;
        std::vector<InputKind> kinds;
    } cases[] = {
        {"/v/a.mp4", {InputKind::Video, InputKind::Audio}},
        {"/v/a.h265", {InputKind::Video}},
        {"/v/a.opus", {InputKind::Audio}},
        {"/v/a.idx", {InputKind::Subtitle}},
        {"/v/a.txt", {InputKind::Chapter}},
        {"/v/a.MP4", {InputKind::Video, InputKind::Audio}}, // either case
        {"/v/S.SRT", {InputKind::Subtitle}},
        {"/v/a.ass", {InputKind::Subtitle}},
        {"/v/a.vtt", {InputKind::Subtitle}},
        {"/v/a.sub", {InputKind::Subtitle}},
        {"/v/Film.MKV", {InputKind::Video, InputKind::Audio, InputKind::Subtitle}},
        {"/v/a.webm", {InputKind::Video, InputKind::Audio, InputKind::Subtitle}},
        {"/v/a.m2ts", {InputKind::Video, InputKind::Audio, InputKind::Subtitle}},
        {"/v/a.flac", {InputKind::Audio}},
        {"/v/a.EC3", {InputKind::Audio}},
        {"/v/a.mka", {InputKind::Audio}},
        {"/v/chapters.XML", {InputKind::Chapter}},
        {"/v/a.wma", {}}, // the muxer says why it cannot take it
        {"/v/a.wav", {}},
        {"/v/mp4", {}},
    };
    for (const auto& c : cases) {
        for (InputKind kind : {InputKind::Video, InputKind::Audio, InputKind::Subtitle, InputKind::Chapter}) {
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(acceptsFile(kind, c.path), expected) << c.path.toStdString() << " kind " << int(kind);
        }
    }
}

TEST(InputRules, DropPlanTakesTheVideoFirstAndSortsTheRest) {
    QTemporaryDir dir;
    // Names of every kind of character a user's files hold; copies of real media.
    const QString video = dir.filePath(QStringLiteral("{2} Cut #1: \"it's\".mp4"));
    // A non-ASCII name, built from a UTF-16 literal.
    const QString audioMp4 = dir.filePath(QString::fromUtf16(u"Ton {Fassung} \u00e9t\u00e9.mp4"));
    ASSERT_TRUE(QFile::copy(corvane::testing::testMedia("video_only.mp4"), video));
    ASSERT_TRUE(QFile::copy(corvane::testing::testMedia("eng_fre_audio.mp4"), audioMp4));
    const QString m4a = dir.filePath("a b}.m4a"), srt = dir.filePath("s.srt"), txt = dir.filePath("c.txt"),
                  wma = dir.filePath("s.wma");

    // Counts reads, to show that planDrop reads only the files it cannot place by extension.
    int inspected = 0;
    const auto counting = [&](const QString& path) {
        ++inspected;
        return inspect(path);
    };
    // The audio-only MP4 comes first but has no video track: it is audio.
    DropPlan plan = planDrop({audioMp4, txt, m4a, video, srt, wma}, counting);
    EXPECT_EQ(plan.video, video);
    EXPECT_EQ(plan.audio, QStringList({audioMp4, m4a}));
    EXPECT_EQ(plan.subtitles, QStringList{srt});
    EXPECT_EQ(plan.chapters, QStringList{txt});
    // No frame accepts ".wma", so it ends up refused.
    EXPECT_EQ(plan.refused, QStringList{wma});
    // Only the two ".mp4" files are read, since only that extension is taken by both the Video and
    // Audio frames; the ".m4a", ".srt", ".txt" and ".wma" files are placed by name alone.
    EXPECT_EQ(inspected, 2); // only the files both frames take are read

    // A second video is audio's to refuse or take; an unreadable ".mp4" counts as video.
    plan = planDrop({dir.filePath("missing.mp4"), video}, inspect);
    EXPECT_EQ(plan.video, dir.filePath("missing.mp4"));
    EXPECT_EQ(plan.audio, QStringList{video});

    // With only an audio file dropped, the video slot stays empty.
    plan = planDrop({m4a}, inspect);
    EXPECT_FALSE(plan.video);
    EXPECT_EQ(plan.audio, QStringList{m4a});
}

// Ids are the ones the check offers, which in three_audio.mp4 start at 2 because the video is
// track 1.
TEST(InputRules, AudioTrackCheckOnRealFiles) {
    const struct {
        QString file;
        AudioTrackCheck::Result result;
        std::vector<int> ids;
    } cases[] = {
        {"audio.m4a", AudioTrackCheck::Result::SingleTrack, {1}},
        {"audio.ac3", AudioTrackCheck::Result::SingleTrack, {1}},        // raw: no ID, track 1
        {"three_audio.mp4", AudioTrackCheck::Result::Choice, {2, 3, 4}}, // the video is track 1
        {"eng_fre_audio.mp4", AudioTrackCheck::Result::Choice, {1, 2}},
        {"video_only.mp4", AudioTrackCheck::Result::NoAudio, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::optional<MediaReport> report = inspect(corvane::testing::testMedia(c.file));
        ASSERT_TRUE(report);
        const AudioTrackCheck check = checkAudioTracks(*report);
        EXPECT_EQ(check.result, c.result);
        ASSERT_EQ(check.choices.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(check.choices[i].id, c.ids[i]);
            if (c.result == AudioTrackCheck::Result::SingleTrack)
                EXPECT_EQ(check.choices[i].label, kOnlyOneTrack);
            else
                EXPECT_TRUE(check.choices[i].label.startsWith(QStringLiteral("Track #%1:   |  ").arg(i + 1)));
        }
        EXPECT_EQ(check.tracksWithoutId, 0);
    }
}

// The audio track with ID 3 loses its ID, so the check leaves it out and counts it in
// tracksWithoutId. Ids 2 and 4 remain, and id 4 is still labelled "Track #3", so the label number
// counts the dropped track too.
TEST(InputRules, TrackWithoutIdIsLeftOutOfSeveral) {
    std::optional<MediaReport> report = inspect(corvane::testing::testMedia("three_audio.mp4"));
    ASSERT_TRUE(report);
    for (MediaTrack& track : report->tracks)
        if (track.type == QLatin1String("Audio") && track.value(media_field::kId) == QStringLiteral("3"))
            track.values.remove(media_field::kId);
    const AudioTrackCheck check = checkAudioTracks(*report);
    EXPECT_EQ(check.tracksWithoutId, 1);
    ASSERT_EQ(check.choices.size(), 2u);
    EXPECT_EQ(check.choices[0].id, 2);
    EXPECT_EQ(check.choices[1].id, 4);
    EXPECT_TRUE(check.choices[1].label.startsWith(QStringLiteral("Track #3:   ")));
}

// detailsOfFile takes the last track with a found language, while detailsOfTrack takes the given
// track number; a number with no track, such as 9, gives nothing.
TEST(InputRules, DetailsFollowTheChosenTrack) {
    const std::optional<MediaReport> report = inspect(corvane::testing::testMedia("eng_fre_audio.mp4"));
    ASSERT_TRUE(report);
    const std::optional<TrackDetails> file = detailsOfFile(*report);
    ASSERT_TRUE(file); // the last track whose language is found: French
    EXPECT_EQ(file->title, "French");
    const std::optional<TrackDetails> first = detailsOfTrack(*report, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "English");
    EXPECT_NE(first->languagePosition, file->languagePosition);
    EXPECT_FALSE(detailsOfTrack(*report, 9));
}

// The fraction keeps the decimals as written: "59.94" gives 5994/100 and "50" gives 50/1, and
// text() returns the original text unchanged.
TEST(InputRules, FrameRateKeepsTheTextItWasStatedWith) {
    const struct {
        QString text;
        qint64 numerator, denominator;
    } good[] = {{"23.976", 23976, 1000}, {"25.000", 25000, 1000}, {"50", 50, 1}, {"59.94", 5994, 100}};
    for (const auto& c : good) {
        const std::optional<FrameRate> rate = FrameRate::fromText(c.text);
        ASSERT_TRUE(rate) << c.text.toStdString();
        EXPECT_EQ(rate->text(), c.text);
        EXPECT_EQ(rate->numerator(), c.numerator);
        EXPECT_EQ(rate->denominator(), c.denominator);
    }
    // Refused: empty text, zero, negatives, units, fractions, exponents and leading spaces.
    for (const QString bad : {"", "0", "0.000", "-25", "25fps", "24000/1001", "1e3", " 25"})
        EXPECT_FALSE(FrameRate::fromText(bad)) << bad.toStdString();
}

// For every title that titleRefusal accepts, the test muxes it onto the video, audio and subtitle
// tracks and reads it back through MediaInfo. "a:b:c:" and "lang=fre" show that colons, and key
// names without a leading colon, pass through.
TEST(InputRules, TitlesAreRefusedOrReadBackExactly) {
    // Option keys would end the title early: refused, with the key named.
    for (const QString key : {":lang=", ":delay=", ":name=", ":ID=", ":fps=", ":hdr=", ":dv-profile=",
                              ":disable", ":group=", ":txtflags="}) {
        const std::optional<QString> refusal = titleRefusal("Commentary" + key + "x");
        ASSERT_TRUE(refusal) << key.toStdString();
        EXPECT_TRUE(refusal->contains(key));
    }
    // Everything else is muxed as it is and MediaInfo reads the same title back.
    const QString accepted[] = {
        "Commentary: Director",
        "#1 \"best\" cut",
        "a:b:c:",
        "lang=fre",
        QString::fromUtf16(u"\u00dcberton \u65e5\u672c {2}"),
    };
    QTemporaryDir dir;
    int n = 0;
    for (const QString& title : accepted) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(titleRefusal(title));
        MuxSetup setup;
        setup.videoInput = corvane::testing::testMedia("video_only.mp4");
        setup.videoFrameRate = FrameRate::fromText("25");
        setup.videoTitle = title;
        setup.audioTracks[0].input = corvane::testing::testMedia("audio.m4a");
        setup.audioTracks[0].offerChoices({{1, kOnlyOneTrack}});
        setup.audioTracks[0].title = title;
        setup.audioTracks[0].delayMs = -20;
        setup.subtitleTracks[0].input = corvane::testing::testMedia("subtitle.srt");
        setup.subtitleTracks[0].title = title;
        setup.chooseOutput(dir.filePath(QStringLiteral("out%1.mp4").arg(++n)));
        const MuxCommand command = MuxCommand::form(corvane::testing::builtMp4box(), setup);
        ASSERT_TRUE(command.ok());
        QProcess process;
        // Stderr is merged, so a failing exit shows the muxer's message through readAll.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.program, command.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        const std::optional<MediaReport> report = inspect(setup.lastOutput);
        ASSERT_TRUE(report);
        int titled = 0;
        for (const MediaTrack& track : report->tracks) {
            if (track.type == QLatin1String("General"))
                continue;
            EXPECT_EQ(track.value(media_field::kTitle), title) << track.type.toStdString();
            ++titled;
        }
        // One title on each of the three non-General tracks: video, audio and subtitle.
        EXPECT_EQ(titled, 3);
    }
}

TEST(InputRules, ContainerFilesOfferTheirAudioAndTextTracksById) {
    // IDs as MediaInfo shows them and the muxer takes them: Matroska track numbers,
    // transport stream PIDs.
    const struct {
        QString file;
        std::vector<int> audioIds;
        std::vector<int> textIds;
        QStringList imageFormats;
    } cases[] = {
        {"full.mkv", {2, 3}, {4, 5}, {}}, {"h264_eac3.ts", {257}, {}, {}}, {"h264_eac3.m2ts", {4352}, {}, {}},
        {"vp9_opus.webm", {2}, {}, {}},   {"pgs.mkv", {}, {}, {"PGS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::optional<MediaReport> report = inspect(corvane::testing::testMedia(c.file));
        ASSERT_TRUE(report);
        std::vector<int> audio;
        for (const TrackChoice& choice : checkAudioTracks(*report).choices)
            audio.push_back(choice.id);
        EXPECT_EQ(audio, c.audioIds);
        const SubtitleTrackCheck text = checkSubtitleTracks(*report);
        std::vector<int> textIds;
        for (const TrackChoice& choice : text.choices)
            textIds.push_back(choice.id);
        EXPECT_EQ(textIds, c.textIds);
        EXPECT_EQ(text.imageFormats, c.imageFormats);
        const QString refusal = text.refusal(c.file);
        // The refusal is empty exactly when text tracks are offered, so files with no text at all,
        // such as the transport streams, still get a refusal.
        EXPECT_EQ(refusal.isEmpty(), !c.textIds.empty());
        if (!c.imageFormats.isEmpty()) {
            EXPECT_TRUE(refusal.contains(
                "holds only image subtitles (PGS), which cannot be stored in this MP4 as text"))
                << refusal.toStdString();
        }
        // Judged by name alone: the upper-cased path under /v/ is not the test file, so the
        // extension check must also ignore case.
        EXPECT_TRUE(isSubtitleContainer("/v/" + c.file.toUpper()));
    }
}

// A file given to an audio track, without any window: what the track's intake takes,
// what it refuses and why, and what it asks a view to show.

#include "mux/track_intake.h"
#include "support/test_env.h"
#include "util/paths.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// What the intake told, as text: "refused <title>|<text>", "reading", "taken",
// "details", "choice <ids>".
struct Heard {
    QStringList said;
    explicit Heard(TrackIntake& intake) {
        QObject::connect(&intake, &TrackIntake::refused, [this](const IntakeRefusal& r) {
            said << QStringLiteral("refused %1|%2").arg(r.title, r.text);
        });
        QObject::connect(&intake, &TrackIntake::reading, [this] { said << "reading"; });
        QObject::connect(&intake, &TrackIntake::taken, [this] { said << "taken"; });
        QObject::connect(&intake, &TrackIntake::detailsFound, [this] { said << "details"; });
        QObject::connect(
            &intake, &TrackIntake::choiceNeeded,
            [this](const std::vector<TrackChoice>& choices, int withoutId, const MediaReport&) {
                QStringList ids;
                for (const TrackChoice& choice : choices)
                    ids << QString::number(choice.id);
                said << QStringLiteral("choice %1 (%2 without ID)").arg(ids.join(',')).arg(withoutId);
            });
    }
};

// Gives the file and waits until the intake is done with it.
void takeAndWait(TrackIntake& intake, const QString& path) {
    intake.take(path);
    QEventLoop loop;
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(60000);
    while (intake.busy() && deadline.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(intake.busy()) << path.toStdString();
}

} // namespace

TEST(TrackIntake, AFileIsTakenWithItsChoicesOrRefusedWithItsReason) {
    QTemporaryDir dir;
    const QString textAsAudio = dir.filePath("notes.mp3");
    {
        QFile file(textAsAudio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    }
    const QString unsupported = QString::fromLatin1(kUnsupportedFileTitle);
    const QString videoOnly = corvane::testing::testMedia("video_only.mp4");
    const struct {
        QString file;
        QStringList said;
        std::vector<int> choices; // offered to the track; the first chosen
        bool kept;                // the track holds the file afterwards
    } cases[] = {
        {corvane::testing::testMedia("audio.m4a"), {"reading", "taken", "details"}, {1}, true},
        {corvane::testing::testMedia("eng_fre_audio.mp4"),
         {"reading", "taken", "details", "choice 1,2 (0 without ID)"},
         {1, 2},
         true},
        {dir.filePath("sound.wav"),
         {"refused " + unsupported + "|" + unsupportedFileMessage(dir.filePath("sound.wav"))},
         {},
         false},
        {textAsAudio,
         {"reading", "refused " + unsupported + "|" + unsupportedFileMessage(textAsAudio)},
         {},
         false},
        {videoOnly,
         {"reading",
          "refused Info|\"video_only.mp4\"\n\nhas 0 audio streams, please open a file with at least 1 "
          "audio stream."},
         {},
         false},
    };
    const MediaInfoInspector inspector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        MuxDocument document;
        const TrackRef ref = document.trackAt(TrackKind::Audio, 0);
        TrackIntake intake(document, inspector, ref);
        Heard heard(intake);
        takeAndWait(intake, c.file);
        EXPECT_EQ(heard.said, c.said);
        const AudioTrackSetup& track = *document.audioTrack(ref);
        EXPECT_EQ(track.input.has_value(), c.kept);
        std::vector<int> ids;
        for (const TrackChoice& choice : track.choices)
            ids.push_back(choice.id);
        if (c.kept) {
            EXPECT_EQ(ids, c.choices);
            ASSERT_TRUE(track.chosen());
            EXPECT_EQ(track.chosen()->id, c.choices.front());
        }
    }
}

// A second file given while the first is still read replaces it: the first one's
// reading is never heard of.
TEST(TrackIntake, AFileGivenDuringAReadingReplacesIt) {
    const MediaInfoInspector inspector;
    MuxDocument document;
    const TrackRef ref = document.trackAt(TrackKind::Audio, 0);
    TrackIntake intake(document, inspector, ref);
    Heard heard(intake);
    intake.take(corvane::testing::testMedia("eng_fre_audio.mp4"));
    takeAndWait(intake, corvane::testing::testMedia("audio.m4a"));
    EXPECT_EQ(heard.said, QStringList({"reading", "reading", "taken", "details"}));
    EXPECT_EQ(document.audioTrack(ref)->input, corvane::testing::testMedia("audio.m4a"));
    EXPECT_EQ(document.audioTrack(ref)->choices.size(), 1u);
}

// A season in one go: Add Videos with the real main window, the built muxer and
// MediaInfo on every output.
#include "shell_fixture.h"

#include "queue/job_queue.h"
#include "queue/queue_file.h"
#include "ui/jobs/jobs_window.h"
#include "ui/jobs/queue_runner.h"
#include "ui/jobs/season_window.h"
#include "ui/main_window/main_panel.h"

#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace corvane::testing {
namespace {

constexpr int kTimeoutMs = 180000;

class Season : public ShellTest {
  protected:
    // Copies a generated media file to a name in the season folder.
    void place(const QString& media, const QString& name) {
        ASSERT_TRUE(QFile::copy(testMedia(media), QDir(folder).filePath(name))) << name.toStdString();
    }
    QString trackValue(const MediaReport& report, const QString& type, int index, const QString& name) {
        const auto tracks = report.tracksOfType(type);
        if (index >= int(tracks.size()))
            return QStringLiteral("<no track>");
        return tracks[index]->value(name).value_or(QString());
    }

    QString folder;
};

// Twelve episodes, each an MP4 with its own English audio and, beside it, German audio,
// English and French subtitles and chapters, named with blanks and brackets and given
// in a scrambled order: each output holds its episode's own tracks, in name order. Asked
// again over the same folder, the window offers none of the outputs.
TEST_F(Season, EachEpisodeComesOutWithItsOwnTracksInNameOrder) {
    includeBoth();
    writeText(configText({{}, {}, "Default", "on", "off"}));
    folder = absolute("My Show [2024]");
    ASSERT_TRUE(QDir().mkpath(folder));
    // One episode made with the muxer, copied for the others.
    const QString episode = absolute("episode.mp4");
    QProcess make;
    make.start(builtMp4box(), {"-add", testMedia("video_only.mp4") + "#1:lang=eng", "-add",
                               testMedia("audio.m4a") + "#1:name=Original:lang=eng", "-new", episode});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0) << make.readAll().toStdString();
    const auto stem = [](int n) { return QStringLiteral("My Show [2024] - S01E%1 (Part 01)").arg(n); };
    QStringList videos;
    for (int n : {12, 3, 10, 1, 2, 11, 4, 9, 5, 8, 6, 7}) {
        ASSERT_TRUE(QFile::copy(episode, QDir(folder).filePath(stem(n) + ".mp4")));
        videos << QDir(folder).filePath(stem(n) + ".mp4");
        place("audio.ac3", stem(n) + ".de.ac3");
        place("subtitle.srt", stem(n) + ".en.srt");
        place("subtitle.srt", stem(n) + ".fr.srt");
        place("chapters.txt", stem(n) + ".txt");
    }

    MainWindow& w = startWindow();
    dialogs.openFilesAnswers = {videos};
    trigger({"File", "Add Videos\u2026"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 60000));
    SeasonWindow* season = w.seasonWindow();
    ASSERT_EQ(season->rowCount(), 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(season->tree()->topLevelItem(row)->text(SeasonWindow::TrackColumn), stem(row + 1) + ".mp4");
    const QString first = stem(1);
    EXPECT_EQ(season->trackTexts(0), QStringList({"Video | English |  | in the video (track 1)",
                                                  "Audio | English | default | in the video (track 2)",
                                                  "Audio | German |  | " + first + ".de.ac3",
                                                  "Subtitles | English |  | " + first + ".en.srt",
                                                  "Subtitles | French |  | " + first + ".fr.srt",
                                                  "Chapters |  |  | " + first + ".txt"}));
    // The last episode goes without its German audio nor its chapters.
    season->setTrackChecked(11, 2, false);
    season->setTrackChecked(11, 5, false);

    QSignalSpy queued(&w, &MainWindow::videosQueued);
    season->findChild<QPushButton*>("season_accept_button")->click();
    ASSERT_TRUE(!queued.isEmpty() || queued.wait(60000));
    EXPECT_TRUE(dialogs.callsOf("yesno").empty()); // every episode has tracks of its own
    JobQueue& queue = w.queueRunner()->queue();
    ASSERT_EQ(queue.jobs().size(), 12u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(queue.jobs().begin(), queue.jobs().end(),
                               [](const Job& job) { return hasEnded(job.state); });
        },
        kTimeoutMs));

    for (int n = 1; n <= 12; ++n) {
        const Job& job = queue.jobs()[size_t(n - 1)];
        SCOPED_TRACE(job.videoName().toStdString());
        EXPECT_EQ(job.state, JobState::Completed) << job.cause.toStdString() << job.summary.toStdString();
        const QString output = QDir(folder).filePath(stem(n) + ".muxed_output.mp4");
        EXPECT_EQ(job.outputPath(), output);
        const std::optional<MediaReport> report = media.inspect(output);
        ASSERT_TRUE(report);
        EXPECT_EQ(trackValue(*report, "Video", 0, "Language"), "en");
        const bool last = n == 12;
        ASSERT_EQ(report->tracksOfType("Audio").size(), last ? 1u : 2u);
        EXPECT_EQ(trackValue(*report, "Audio", 0, "Format"), "AAC");
        EXPECT_EQ(trackValue(*report, "Audio", 0, "Language"), "en");
        EXPECT_EQ(trackValue(*report, "Audio", 0, "Title"), "Original");
        if (!last) {
            EXPECT_EQ(trackValue(*report, "Audio", 0, "Default"), "Yes");
            EXPECT_EQ(trackValue(*report, "Audio", 1, "Format"), "AC-3");
            EXPECT_EQ(trackValue(*report, "Audio", 1, "Language"), "de");
            EXPECT_EQ(trackValue(*report, "Audio", 1, "Default"), "No");
        }
        ASSERT_EQ(report->tracksOfType("Text").size(), 2u);
        EXPECT_EQ(trackValue(*report, "Text", 0, "Language"), "en");
        EXPECT_EQ(trackValue(*report, "Text", 1, "Language"), "fr");
        EXPECT_EQ(report->tracksOfType("Menu").empty(), last);
    }

    // Again over the whole folder: the outputs are neither videos nor anyone's tracks.
    QStringList everything;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        everything << QDir(folder).filePath(name);
    ASSERT_EQ(everything.filter(".muxed_output.mp4").size(), 12);
    dialogs.openFilesAnswers = {everything};
    trigger({"File", "Add Videos\u2026"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() && w.seasonWindow() != season; }, 60000));
    ASSERT_EQ(w.seasonWindow()->rowCount(), 12);
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(w.seasonWindow()->tree()->topLevelItem(row)->text(SeasonWindow::TrackColumn),
                  stem(row + 1) + ".mp4");
        EXPECT_EQ(w.seasonWindow()->trackTexts(row).filter("muxed_output").size(), 0) << row;
    }
    w.seasonWindow()->close();
}

TEST_F(Season, QueuedJobsSurviveARestartAndADamagedQueueIsSetAside) {
    includeBoth();
    writeText(configText({{}, {}, "Default", "on", "off"}));
    folder = absolute("s");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList videos;
    for (int n = 1; n <= 3; ++n) {
        place("video_only.mp4", QStringLiteral("E%1.mp4").arg(n));
        place("subtitle.srt", QStringLiteral("E%1.eng.srt").arg(n));
        videos << QDir(folder).filePath(QStringLiteral("E%1.mp4").arg(n));
    }
    {
        MainWindow& w = startWindow();
        trigger({"Options", "Jobs at once", "2"});
        EXPECT_TRUE(configBytes().contains("[jobs_at_once]\noption = 2"));
        w.queueRunner()->queue().hold(true); // nothing runs: the jobs stay queued
        dialogs.openFilesAnswers = {videos};
        trigger({"File", "Add Videos\u2026"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
        QSignalSpy queued(&w, &MainWindow::videosQueued);
        w.seasonWindow()->findChild<QPushButton*>("season_accept_button")->click();
        ASSERT_TRUE(!queued.isEmpty() || queued.wait(60000));
        ASSERT_TRUE(QFile::exists("Runtime/queue.json"));
        dialogs.yesNoAnswers = {true};
        window->close(); // exit: the queued jobs stay in the file
        window.reset();
    }
    const std::vector<MuxSetup> before = queue_file::read("Runtime/queue.json").jobs;
    ASSERT_EQ(before.size(), 3u);

    dialogs.calls.clear();
    dialogs.yesNoAnswers = {true};
    MainWindow& again = startWindow();
    const auto questions = dialogs.callsOf("yesno");
    ASSERT_EQ(questions.size(), 1u);
    // The question names what each job would write.
    QStringList outputs;
    for (const MuxSetup& setup : before)
        outputs << QDir::toNativeSeparators(*setup.output);
    EXPECT_EQ(questions[0].text, "Resume 3 queued jobs?\n\n" + outputs.join('\n'));
    JobQueue& queue = again.queueRunner()->queue();
    EXPECT_EQ(queue.limit(), 2);
    ASSERT_EQ(queue.jobs().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(queue.jobs()[i].setup == before[i]) << i;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(queue.jobs().begin(), queue.jobs().end(),
                               [](const Job& job) { return job.state == JobState::Completed; });
        },
        kTimeoutMs));
    EXPECT_FALSE(QFile::exists("Runtime/queue.json")); // nothing waits any more
    dialogs.yesNoAnswers = {true};
    window->close();
    window.reset();

    // A damaged file: the start goes on, says so once, and the file is kept aside.
    QFile damaged("Runtime/queue.json");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"format\": \"corvane-queue\", \"jobs\": [");
    damaged.close();
    dialogs.calls.clear();
    startWindow();
    const auto errors = dialogs.callsOf("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains("cannot be used")) << errors[0].text.toStdString();
    EXPECT_TRUE(dialogs.callsOf("yesno").empty());
    EXPECT_FALSE(QFile::exists("Runtime/queue.json"));
    EXPECT_EQ(QDir("Runtime").entryList({"queue.json.invalid-*"}).size(), 1);
}

} // namespace
} // namespace corvane::testing

namespace corvane::testing {
namespace {

TEST_F(Season, ADropOfSeveralVideosOpensTheTableAndOneVideoGoesToTheWindow) {
    includeBoth();
    writeText(configText({{}, {}, "Default", "on", "off"}));
    folder = absolute("drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    place("video.h264", "A.h264");
    place("video_only.mp4", "B.mp4");
    place("audio.m4a", "C.mp4"); // audio only: not a video of the season
    place("subtitle.srt", "A.fr.srt");
    MainWindow& w = startWindow();
    w.queueRunner()->queue().hold(true);
    const QString a = QDir(folder).filePath("A.h264");
    const QString b = QDir(folder).filePath("B.mp4");
    const QString c = QDir(folder).filePath("C.mp4");
    w.panel()->takeDroppedFiles({b, c, a});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
    ASSERT_EQ(w.seasonWindow()->rowCount(), 2);
    EXPECT_EQ(w.seasonWindow()->trackTexts(0),
              QStringList(
                  {"Video | Undetermined |  | in the video (track 1)", "Subtitles | French |  | A.fr.srt"}));
    EXPECT_EQ(w.seasonWindow()->trackTexts(1),
              QStringList({"Video | Undetermined |  | in the video (track 1)"}));
    w.seasonWindow()->close();
    EXPECT_TRUE(w.muxSetup().videoInput == std::nullopt); // the main window took nothing

    // One video with its audio: the main window's own route, as before.
    w.panel()->takeDroppedFiles({b, c});
    waitForInputs(&w);
    EXPECT_EQ(w.muxSetup().videoInput, b);

    // The second video of a season has no track of its own: whether it takes the main
    // window's audio is asked with No focused, and no answer keeps it without.
    w.panel()->takeDroppedFiles({a, b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
    QSignalSpy queued(&w, &MainWindow::videosQueued);
    w.seasonWindow()->findChild<QPushButton*>("season_accept_button")->click();
    ASSERT_TRUE(!queued.isEmpty() || queued.wait(30000));
    ASSERT_EQ(dialogs.focusNoQuestions.size(), 1);
    EXPECT_TRUE(dialogs.focusNoQuestions[0].startsWith("1 of the videos has no audio"));
    const JobQueue& queue = w.queueRunner()->queue();
    ASSERT_EQ(queue.jobs().size(), 2u);
    EXPECT_EQ(queue.jobs()[1].setup.videoInput, b);
    EXPECT_FALSE(queue.jobs()[1].setup.audioTracks[0].input);
}

} // namespace
} // namespace corvane::testing

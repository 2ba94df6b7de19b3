// A season in one go: Add Videos with the real main window, the built muxer and
// MediaInfo on every output.
#include "shell_fixture.h"

#include "queue/job_queue.h"
#include "queue/queue_file.h"
#include "ui/jobs/jobs_window.h"
#include "ui/jobs/queue_runner.h"
#include "ui/jobs/season_window.h"
#include "ui/main_window/main_panel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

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

TEST_F(Season, FiveVideosWithTheirFilesBesideThemBecomeFiveJobs) {
    includeBoth();
    writeText(configText({{}, {}, "Default", "on", "off"}));
    folder = absolute("Show (2024) [Season 1]");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList videos;
    for (int n = 1; n <= 6; ++n) {
        const QString stem = QStringLiteral("Show S01E0%1 [1080p] {x}").arg(n);
        place("video_only.mp4", stem + ".mp4");
        videos << QDir(folder).filePath(stem + ".mp4");
        place("subtitle.srt", stem + ".en.srt");
        if (n != 5) // one episode without French subtitles
            place("subtitle.srt", stem + ".fr.srt");
        place("audio.ac3", stem + ".fre.ac3");
        place("chapters.txt", stem + ".txt");
    }
    place("audio.ac3", "Other Show.eng.ac3");

    MainWindow& w = startWindow();
    // The options of the main window go to every job: the subtitle tab's title.
    dialogs.openFilesAnswers = {videos};
    trigger({"File", "Add Videos\u2026"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
    SeasonWindow* table = w.seasonWindow();
    ASSERT_EQ(table->table()->rowCount(), 6);
    EXPECT_EQ(table->table()->item(0, SeasonWindow::AudioColumn)->text(),
              "Show S01E01 [1080p] {x}.fre.ac3 (French)");
    EXPECT_EQ(table->table()->item(4, SeasonWindow::SubtitleColumn)->text(),
              "Show S01E05 [1080p] {x}.en.srt (English)");
    EXPECT_EQ(table->table()->item(0, SeasonWindow::SubtitleColumn)->text(),
              "Show S01E01 [1080p] {x}.en.srt (English), Show S01E01 [1080p] {x}.fr.srt (French)");
    EXPECT_EQ(table->table()->item(0, SeasonWindow::ChapterColumn)->text(), "Show S01E01 [1080p] {x}.txt");
    table->setChecked(5, false); // the sixth stays out

    QSignalSpy queued(&w, &MainWindow::videosQueued);
    table->findChild<QPushButton*>("season_accept_button")->click();
    ASSERT_TRUE(queued.wait(60000));
    JobQueue& queue = w.queueRunner()->queue();
    ASSERT_EQ(queue.jobs().size(), 5u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(queue.jobs().begin(), queue.jobs().end(),
                               [](const Job& job) { return hasEnded(job.state); });
        },
        kTimeoutMs));

    for (int n = 1; n <= 5; ++n) {
        const Job& job = queue.jobs()[size_t(n - 1)];
        SCOPED_TRACE(job.videoName().toStdString());
        EXPECT_EQ(job.state, JobState::Completed) << job.cause.toStdString() << job.summary.toStdString();
        const QString output =
            QDir(folder).filePath(QStringLiteral("Show S01E0%1 [1080p] {x}.muxed_output.mp4").arg(n));
        EXPECT_EQ(job.outputPath(), output);
        const std::optional<MediaReport> report = media.inspect(output);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->tracksOfType("Video").size(), 1u);
        ASSERT_EQ(report->tracksOfType("Audio").size(), 1u);
        EXPECT_EQ(trackValue(*report, "Audio", 0, "Format"), "AC-3");
        EXPECT_EQ(trackValue(*report, "Audio", 0, "Language"), "fr");
        const size_t subtitles = n == 5 ? 1 : 2;
        ASSERT_EQ(report->tracksOfType("Text").size(), subtitles);
        EXPECT_EQ(trackValue(*report, "Text", 0, "Language"), "en");
        if (subtitles == 2) {
            EXPECT_EQ(trackValue(*report, "Text", 1, "Language"), "fr");
        }
        EXPECT_FALSE(report->tracksOfType("Menu").empty());
    }
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("Show S01E06 [1080p] {x}.muxed_output.mp4")));

    // The Jobs window lists them all, ended.
    JobsWindow* jobs = w.openJobsWindow();
    ASSERT_EQ(jobs->rowTexts().size(), 5);
    EXPECT_EQ(jobs->rowTexts()[0][JobsWindow::StateColumn], "Completed");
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
        ASSERT_TRUE(queued.wait(60000));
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
    const QString a = QDir(folder).filePath("A.h264");
    const QString b = QDir(folder).filePath("B.mp4");
    const QString c = QDir(folder).filePath("C.mp4");
    w.panel()->takeDroppedFiles({a, c, b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
    ASSERT_EQ(w.seasonWindow()->table()->rowCount(), 2);
    EXPECT_EQ(w.seasonWindow()->table()->item(0, SeasonWindow::SubtitleColumn)->text(), "A.fr.srt (French)");
    EXPECT_EQ(w.seasonWindow()->table()->item(1, SeasonWindow::SubtitleColumn)->text(), "none found");
    w.seasonWindow()->close();
    EXPECT_TRUE(w.muxSetup().videoInput == std::nullopt); // the main window took nothing

    // One video with its audio: the main window's own route, as before.
    w.panel()->takeDroppedFiles({b, c});
    waitForInputs(&w);
    EXPECT_EQ(w.muxSetup().videoInput, b);
}

} // namespace
} // namespace corvane::testing

// The main window's word on a job that ended, whatever the settings: the real window
// and muxer, each way a job can end, with the progress window closing by itself at the
// end and staying.
#include "ui/main_window/shell_fixture.h"

#include "platform/desktop_notifier.h"
#include "queue/job_queue.h"
#include "support/widgets/drop_simulator.h"
#include "ui/job/mux_job.h"
#include "ui/jobs/jobs_window.h"
#include "ui/jobs/queue_runner.h"
#include "ui/main_window/job_end_note.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace corvane::testing {
namespace {

struct KeptNotices : Notifier {
    QStringList summaries;
    void notify(const QString& summary, const QString&) override { summaries << summary; }
};

class JobEndWord : public ShellTest {
  public:
    void SetUp() override {
        ShellTest::SetUp();
        includeBoth();
    }

    void start(const QString& autoClose) {
        ConfigValues values;
        values.debug = QStringLiteral("Default");
        values.autoClose = autoClose;
        values.resetOnStart = QStringLiteral("on");
        writeText(configText(values));
        config = std::make_unique<ConfigStore>(kDefaultConfigPath);
        services = std::make_unique<Services>(Services{*config, media, dialogs, tools, browser, jobs});
        window = std::make_unique<MainWindow>(*services, notices);
        window->startUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dialogs.calls.clear();
    }

    void useVideo(const QString& path) {
        ASSERT_TRUE(dropFiles(window->findChild<QWidget*>(QStringLiteral("input_entry")), {path}));
        waitForInputs(window.get());
        ASSERT_EQ(window->panel()->muxSetup().videoInput.value_or(QString()), path);
    }

    // Starts the window's setup and waits for the job to end; returns its id.
    int runJob(const std::function<void(int)>& whileRunning = {}) {
        const auto& list = window->queueRunner()->queue().jobs();
        const size_t before = list.size();
        window->findChild<QPushButton*>(QStringLiteral("start_button"))->click();
        EXPECT_EQ(list.size(), before + 1) << dialogs.messageLog().join('\n').toStdString();
        if (list.size() != before + 1)
            return 0;
        const int id = list.back().id;
        if (whileRunning)
            whileRunning(id);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return hasEnded(window->queueRunner()->queue().job(id)->state); }, 60000));
        return id;
    }

    JobEndNote* note() const { return window->panel()->jobEndNote(); }
    KeptNotices notices;
};

TEST_F(JobEndWord, StatusBarTellsHowEachJobEndedWithAutoCloseOnAndOff) {
    for (const QString& autoClose : {QStringLiteral("on"), QStringLiteral("off")}) {
        SCOPED_TRACE(autoClose.toStdString());
        const QString folder = absolute(QStringLiteral("films ") + autoClose);
        ASSERT_TRUE(QDir().mkpath(folder));
        start(autoClose);
        EXPECT_FALSE(note()->isVisible()); // no job has ended yet

        struct Ending {
            const char* name;
            // Prepares the video (in `folder`) and what the run needs; returns the word.
            std::function<QString(JobEndWord&, const QString& video)> prepare;
            std::function<void(int)> whileRunning;
        };
        const auto outputOf = [](const QString& video) {
            return QFileInfo(video).completeBaseName() + QStringLiteral(".muxed_output.mp4");
        };
        const QString mp4box = window->mp4boxPath();
        const Ending endings[] = {
            {"completed",
             [&](JobEndWord&, const QString& video) {
                 return QStringLiteral("Completed: ") + outputOf(video);
             },
             {}},
            {"failed: the video was damaged after it was read",
             [&](JobEndWord&, const QString& video) {
                 QFile file(video);
                 EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 file.write(QByteArray(4096, 'x'));
                 // The muxer's own reason follows its exit code.
                 return QStringLiteral("Failed: %1 (MP4Box exited with code 1: ").arg(outputOf(video));
             },
             {}},
            {"stopped",
             [&](JobEndWord& t, const QString& video) {
                 t.dialogs.yesNoAnswers = {true};
                 return QStringLiteral("Stopped: ") + outputOf(video);
             },
             [this](int id) { window->queueRunner()->stop(id, window.get()); }},
            {"failed: a tool that leaves a cut copy",
             [&](JobEndWord& t, const QString& video) {
                 const QString tool = t.absolute(QStringLiteral("cutting_tool.sh"));
                 QFile script(tool);
                 EXPECT_TRUE(script.open(QIODevice::WriteOnly));
                 // Three quarters of a good file, its index lost: the output check finds it unplayable.
                 script.write("#!/bin/sh\nfor a; do out=\"$a\"; done\n/usr/bin/head -c " +
                              QByteArray::number(QFileInfo(video).size() * 3 / 4) + " '" + video.toUtf8() +
                              "' > \"$out\"\n");
                 script.close();
                 script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
                 t.dialogs.openAnswers.push_back(tool);
                 t.trigger({QStringLiteral("Options"), QStringLiteral("Set path to MP4Box")});
                 return QStringLiteral("Failed: ") + outputOf(video) + QStringLiteral(" (");
             },
             {}},
        };
        int round = 0;
        for (const Ending& ending : endings) {
            SCOPED_TRACE(ending.name);
            const QString video = QDir(folder).filePath(QStringLiteral("Film %1.mp4").arg(++round));
            ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video_only.mp4")), video));
            useVideo(video);
            const QString word = ending.prepare(*this, video);
            const qsizetype noticesBefore = notices.summaries.size();
            const int id = runJob(ending.whileRunning);
            ASSERT_GT(id, 0);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return word.endsWith(QLatin1String(": ")) || word.endsWith(QLatin1String(" ("))
                               ? note()->text().startsWith(word)
                               : note()->text() == word;
                },
                5000))
                << note()->text().toStdString();
            EXPECT_TRUE(note()->isVisible());
            // Reset is on: the inputs went at the start, and the word stays through a
            // hint passing over the bar.
            EXPECT_FALSE(window->panel()->muxSetup().videoInput);
            QPushButton* showInFolder = note()->showInFolderButton();
            ASSERT_TRUE(showInFolder->isEnabled());
            browser.opened.clear();
            showInFolder->click();
            ASSERT_EQ(browser.opened.size(), 1u);
            EXPECT_EQ(browser.opened[0].url, QUrl::fromLocalFile(folder));
            // A job out of sight is told to the desktop in the same words.
            if (notices.summaries.size() > noticesBefore)
                EXPECT_TRUE(notices.summaries.last().startsWith(word))
                    << notices.summaries.last().toStdString();
        }
        // Auto-close on: the completed job's window closed itself, so the desktop heard.
        if (autoClose == QLatin1String("on"))
            EXPECT_TRUE(notices.summaries.contains(QStringLiteral("Completed: Film 1.muxed_output.mp4")))
                << notices.summaries.join('\n').toStdString();

        // The Jobs window keeps every ended job until the user clears them; a job whose
        // progress window is still open stays, its Retry still at hand.
        JobsWindow* jobsWindow = window->openJobsWindow();
        EXPECT_EQ(jobsWindow->rowTexts().size(), 4);
        auto* clear = jobsWindow->findChild<QPushButton*>(QStringLiteral("clear_ended_jobs_button"));
        ASSERT_NE(clear, nullptr);
        ASSERT_TRUE(clear->isEnabled());
        int openWindows = 0;
        for (const Job& job : window->queueRunner()->queue().jobs())
            if (MuxJob* muxJob = window->queueRunner()->muxJob(job.id); muxJob && muxJob->window())
                ++openWindows;
        clear->click();
        EXPECT_EQ(jobsWindow->rowTexts().size(), openWindows);
        window->queueRunner()->endWithProgram();
        window.reset();
        notices.summaries.clear();
    }
}

} // namespace
} // namespace corvane::testing

// Chapters imported into the program's own folder (the video's folder takes no file)
// stay there while a queued job names them, across Clear Inputs and a restart, and go
// once no job needs them any more.
#include "shell_fixture.h"

#include "support/read_only_folder.h"

#include "queue/job_queue.h"
#include "queue/queue_file.h"
#include "ui/jobs/queue_runner.h"

#include <QPushButton>
#include <QTest>
#include <unistd.h>

namespace corvane::testing {
namespace {

class KeptChapters : public ShellTest {
  protected:
    // Starts the window with the video's chapters imported into the program's folder,
    // one job of them queued while the queue is held, and the inputs cleared; returns
    // the imported file.
    QString queueImportedChapters(const ReadOnlyFolder& videoFolder) {
        MainWindow& w = startWindow();
        w.queueRunner()->queue().hold(true);
        dialogs.calls.clear();
        dialogs.openAnswers.push_back(video);
        window->findChild<QPushButton*>("input_button")->click();
        waitForInputs(window.get());
        const QString imported = QDir::current().absoluteFilePath("Runtime/chapters/movie.txt");
        EXPECT_TRUE(videoFolder.works());
        EXPECT_EQ(QFileInfo(w.panel()->muxSetup().chapterInput.value_or(QString())).absoluteFilePath(),
                  imported);
        EXPECT_TRUE(QFileInfo::exists(imported));
        const QString output = absolute(QStringLiteral("out/movie-%1.mp4").arg(++outputs));
        w.panel()->document().chooseOutput(output);
        QPushButton* add = window->findChild<QPushButton*>("add_to_queue_button");
        EXPECT_TRUE(add && add->isEnabled());
        if (add)
            add->click();
        EXPECT_EQ(w.queueRunner()->queue().jobs().size(), 1u)
            << dialogs.messageLog().join('\n').toStdString();
        // The window lets go of the chapters; the waiting job still needs them.
        trigger({"File", "Clear Inputs"});
        EXPECT_FALSE(w.panel()->muxSetup().chapterInput.has_value());
        EXPECT_TRUE(QFileInfo::exists(imported));
        return imported;
    }

    void SetUp() override {
        ShellTest::SetUp();
        includeBoth();
        writeText(configText({{}, {}, "Default", "on", "off"}));
        ASSERT_TRUE(QDir().mkpath("videos"));
        ASSERT_TRUE(QDir().mkpath("out"));
        video = absolute("videos/movie.mp4");
        ASSERT_TRUE(QFile::copy(testMedia("with_chapters.mp4"), video));
    }

    QString video;
    int outputs = 0;
};

// Waits for the one job of the queue to end; it completed with the video's chapters.
void expectCompletedWithChapters(JobQueue& queue) {
    ASSERT_EQ(queue.jobs().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasEnded(queue.jobs()[0].state); }, 180000));
    const Job& job = queue.jobs()[0];
    // Completed: the check read the video's two chapters back from the output.
    EXPECT_EQ(job.state, JobState::Completed) << job.cause.toStdString();
    EXPECT_TRUE(job.summary.contains("2 chapters")) << job.summary.toStdString();
}

TEST_F(KeptChapters, AQueuedJobKeepsItsImportedChaptersUntilItHasEnded) {
    const ReadOnlyFolder videoFolder(QFileInfo(video).path());
    if (!videoFolder.works())
        GTEST_SKIP() << "no folder could be made read-only here";
    const QString imported = queueImportedChapters(videoFolder);
    ASSERT_FALSE(HasFailure());
    JobQueue& queue = window->queueRunner()->queue();
    queue.hold(false);
    expectCompletedWithChapters(queue);
    EXPECT_FALSE(QFileInfo::exists(imported)); // no job names it any more
}

TEST_F(KeptChapters, AWaitingJobsChaptersOutlastTheProgramUntilTheJobIsDoneOrDeclined) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed" : "declined");
        const ReadOnlyFolder videoFolder(QFileInfo(video).path());
        if (!videoFolder.works())
            GTEST_SKIP() << "no folder could be made read-only here";
        const QString imported = queueImportedChapters(videoFolder);
        ASSERT_FALSE(HasFailure());
        // At the end the waiting job is saved for the next session, its chapters too.
        dialogs.yesNoAnswers = {true};
        window->close();
        window.reset();
        EXPECT_TRUE(QFileInfo::exists(imported));
        ASSERT_EQ(queue_file::read("Runtime/queue.json").jobs.size(), 1u);

        dialogs.yesNoAnswers = {resume}; // "Resume 1 queued job?"
        MainWindow& again = startWindow();
        if (resume)
            expectCompletedWithChapters(again.queueRunner()->queue());
        else
            EXPECT_TRUE(again.queueRunner()->queue().jobs().empty());
        EXPECT_FALSE(QFileInfo::exists(imported));
        dialogs.yesNoAnswers = {true};
        window->close();
        window.reset();
    }
}

} // namespace
} // namespace corvane::testing

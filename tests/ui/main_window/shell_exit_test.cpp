/*
 * Exercises the File > Exit and Options > Reset Configuration File paths with scripted yes/no
 * answers and real `sleep` child processes standing for mux jobs. Each test starts the window,
 * registers a sleeper with `jobs`, clears the dialog log, scripts the answers, triggers a menu
 * entry and then checks the message log, the window's visibility, the `programEnded` count and
 * whether the job still runs. `ShellExit` holds the sleepers so its teardown can kill any still
 * running before the base teardown drops the window and leaves the working folder.
 */
#include "ui/main_window/shell_fixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace corvane::testing {
namespace {

// Expected message-log entries, written as kind, title and text joined by "|".
const QString kExitBox = QStringLiteral(
    "yesno|Prompt|Are you sure you want to exit the program?\n\n     Note: This will end all current tasks!");
const QString kResetBox =
    QStringLiteral("yesno|Warning|Are you sure you want to reset the config.ini file settings?");

// A long-running child standing for a mux job.
std::unique_ptr<QProcess> startSleeper() {
    auto process = std::make_unique<QProcess>();
    // The tests empty the PATH, so the program is named in full.
    const QString sleep = QStandardPaths::findExecutable(
        QStringLiteral("sleep"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    // Three hundred seconds keeps the child running through every check. If `findExecutable` finds
    // nothing, the program name is empty and the `waitForStarted` expectation fails.
    process->start(sleep, {QStringLiteral("300")});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

bool ended(QProcess& process) {
    // A stopped process counts at once; otherwise it waits up to ten seconds and reports false on
    // timeout.
    return process.state() == QProcess::NotRunning || process.waitForFinished(10000);
}

class ShellExit : public ShellTest {
  public:
    // Kills and reaps leftover children first, so none outlives the test once the window and
    // working folder are gone.
    void TearDown() override {
        for (QProcess* p : {ownJob.get(), otherInstanceJob.get()})
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        ShellTest::TearDown();
    }
    std::unique_ptr<QProcess> ownJob;
    // Never added to `jobs`, so it stands for a process the window must leave alone.
    std::unique_ptr<QProcess> otherInstanceJob;
};

TEST_F(ShellExit, ExitAnsweredNoKeepsWindowAndJobs) {
    includeBoth();
    MainWindow& w = startWindow();
    ownJob = startSleeper();
    jobs.add(ownJob.get());
    // Boxes shown during start-up must not enter the log compared below.
    dialogs.calls.clear();

    // Two answers are scripted: one for the menu entry and one for `w.close()`, which is why the
    // log holds the exit box twice.
    dialogs.yesNoAnswers = {false, false};
    trigger({QStringLiteral("File"), QStringLiteral("Exit")});
    w.close(); // the window's own close request asks the same

    EXPECT_EQ(dialogs.messageLog(), QStringList({kExitBox, kExitBox}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(programEnded, 0);
    EXPECT_EQ(ownJob->state(), QProcess::Running);
}

TEST_F(ShellExit, ExitAnsweredYesEndsOwnJobsOnly) {
    includeBoth();
    MainWindow& w = startWindow();
    ownJob = startSleeper();
    otherInstanceJob = startSleeper(); // e.g. a job of another open instance
    jobs.add(ownJob.get());
    dialogs.calls.clear();

    dialogs.yesNoAnswers = {true};
    trigger({QStringLiteral("File"), QStringLiteral("Exit")});

    EXPECT_EQ(dialogs.messageLog(), QStringList{kExitBox});
    EXPECT_FALSE(w.isVisible());
    // At least once, since the signal count is all the fixture records.
    EXPECT_GE(programEnded, 1);
    EXPECT_TRUE(ended(*ownJob));
    EXPECT_EQ(otherInstanceJob->state(), QProcess::Running);
}

TEST_F(ShellExit, ResetEmptiesSettingsKeepsChapterImportAndEnds) {
    includeBoth();
    // Chapter import set to "off" and debug set to "Debug" show that the reset empties debug but
    // keeps chapter import. The sections already read stay in their order, and the missing ones
    // follow.
    writeText("[auto_chapter_import]\noption = off\n\n[debug_option]\noption = Debug\n\n");
    MainWindow& w = startWindow();
    ownJob = startSleeper();
    jobs.add(ownJob.get());
    dialogs.calls.clear();

    dialogs.yesNoAnswers = {true};
    trigger({QStringLiteral("Options"), QStringLiteral("Reset Configuration File")});

    EXPECT_EQ(dialogs.messageLog(),
              QStringList({kResetBox, QStringLiteral("information|Prompt|Please restart the program")}));
    EXPECT_EQ(configBytes(), QByteArray("[auto_chapter_import]\noption = off\n\n"
                                        "[debug_option]\noption = \n\n"
                                        "[mp4box_path]\npath = \n\n"
                                        "[mkvextract_path]\npath = \n\n"
                                        "[auto_close_progress_window]\noption = \n\n"
                                        "[reset_program_on_start_job]\noption = \n\n"));
    // Closed without the exit question.
    EXPECT_FALSE(w.isVisible());
    EXPECT_GE(programEnded, 1);
    EXPECT_TRUE(ended(*ownJob));
}

TEST_F(ShellExit, ResetAnsweredNoChangesNothing) {
    includeBoth();
    MainWindow& w = startWindow();
    const QByteArray before = configBytes();
    dialogs.calls.clear();

    dialogs.yesNoAnswers = {false};
    trigger({QStringLiteral("Options"), QStringLiteral("Reset Configuration File")});

    EXPECT_EQ(dialogs.messageLog(), QStringList{kResetBox});
    EXPECT_EQ(configBytes(), before);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(programEnded, 0);
}

TEST_F(ShellExit, ResetThatCannotWriteSaysSoAndStillEnds) {
    includeBoth();
    MainWindow& w = startWindow();
    // The file turns into a folder: the reset cannot be written.
    ASSERT_TRUE(QFile::remove(kDefaultConfigPath));
    ASSERT_TRUE(QDir().mkpath(kDefaultConfigPath));
    dialogs.calls.clear();

    dialogs.yesNoAnswers = {true};
    trigger({QStringLiteral("Options"), QStringLiteral("Reset Configuration File")});

    EXPECT_EQ(dialogs.messageLog(),
              QStringList({kResetBox, QStringLiteral("information|Error|Could Not Write to config.ini file, "
                                                     "delete and try again\n\n%1 could not be written: a "
                                                     "folder has the file's name.")
                                          .arg(QDir::toNativeSeparators(kDefaultConfigPath))}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_GE(programEnded, 1);
}

} // namespace
} // namespace corvane::testing

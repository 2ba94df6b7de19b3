// The Jobs window over a real queue and the built muxer.
#include "queue_fixture.h"

#include "ui/jobs/jobs_window.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace corvane::testing {
namespace {

class JobsWindowTest : public QueueFixture {
  protected:
    // Finds a button by its object name and returns null when no child has that name, so callers
    // assert on the result before using it.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    // Selects the row first so the window sets each button's enabled state for that row, then
    // checks the button exists and is enabled before clicking; a failed ASSERT here returns only
    // from this helper, not from the test.
    void clickOnRow(int row, const char* name) {
        window->table()->selectRow(row);
        QPushButton* b = button(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name << " on row " << row;
        b->click();
    }
    // Collects one cell per row from rowTexts, in table order; row[col] assumes every row has that
    // column.
    QStringList column(int col) const {
        QStringList out;
        for (const QStringList& row : window->rowTexts())
            out << row[col];
        return out;
    }
    std::unique_ptr<JobsWindow> window;
};

TEST_F(JobsWindowTest, ManagesQueuedJobsAndShowsHowEachEnded) {
    // Holding the queue keeps all three jobs Queued, so they can be reordered and removed before
    // any of them starts.
    runner->queue().hold(true);
    for (const char* name : {"Ep 1", "Ep 2", "Ep 3"})
        runner->enqueue(setupNamed(QLatin1String(name)));
    window = std::make_unique<JobsWindow>(*services, *runner, nullptr);
    window->show();
    EXPECT_EQ(window->windowTitle(), "Jobs");
    EXPECT_EQ(column(JobsWindow::VideoColumn), (QStringList{"Ep 1.h264", "Ep 2.h264", "Ep 3.h264"}));
    EXPECT_EQ(column(JobsWindow::StateColumn), (QStringList{"Queued", "Queued", "Queued"}));
    EXPECT_TRUE(column(JobsWindow::OutputColumn)[0].endsWith("Ep 1.muxed_output.mp4"));

    clickOnRow(2, "move_job_up_button");         // Ep 1, Ep 3, Ep 2
    EXPECT_EQ(window->table()->currentRow(), 1); // the moved job stays chosen
    clickOnRow(0, "remove_job_button");          // Ep 3, Ep 2
    EXPECT_EQ(column(JobsWindow::VideoColumn), (QStringList{"Ep 3.h264", "Ep 2.h264"}));
    // With both remaining jobs still queued, none of the run-related buttons may be enabled for
    // the chosen row.
    window->table()->selectRow(0);
    for (const char* name :
         {"retry_job_button", "open_job_folder_button", "stop_job_button", "show_progress_button"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;

    // The second job's video goes away: it fails, the other completes.
    QFile::remove(*runner->queue().jobs()[1].setup.videoInput);
    // Releasing the hold lets both jobs run: one completes, and the one whose video was removed
    // fails.
    runner->queue().hold(false);
    ASSERT_TRUE(waitForAllEnded());
    // The short wait processes pending events so the table has taken in both ends before its cells
    // are read.
    QTest::qWait(50);
    const QStringList states = column(JobsWindow::StateColumn);
    EXPECT_EQ(states[0], "Completed");
    EXPECT_TRUE(states[1].startsWith("Failed (")) << states[1].toStdString();
    for (const QString& elapsed : column(JobsWindow::ElapsedColumn))
        EXPECT_TRUE(elapsed.contains(':')) << elapsed.toStdString();
    // Ended jobs show an empty Remaining cell, while Elapsed keeps a time.
    EXPECT_EQ(column(JobsWindow::RemainingColumn), (QStringList{"", ""}));

    // The fixture's browser double records each opened URL, so the folder request can be checked
    // without launching anything.
    clickOnRow(0, "open_job_folder_button");
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toLocalFile(), dir.path());

    // Retry puts the failed job back in the queue; with its video back it completes.
    QFile::copy(testMedia("video.h264"), *runner->queue().jobs()[1].setup.videoInput);
    clickOnRow(1, "retry_job_button");
    ASSERT_TRUE(waitForAllEnded());
    QTest::qWait(50);
    EXPECT_EQ(column(JobsWindow::StateColumn), (QStringList{"Completed", "Completed"}));
}

TEST_F(JobsWindowTest, EveryControlHasANameAndTheTableALabel) {
    window = std::make_unique<JobsWindow>(*services, *runner, nullptr);
    // Each button's accessible name must equal its visible text.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        EXPECT_EQ(b->accessibleName(), b->text());
    const auto labels = window->findChildren<QLabel*>();
    // At least one label must name the table as its buddy.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [this](QLabel* label) { return label->buddy() == window->table(); }));
    EXPECT_FALSE(window->table()->accessibleName().isEmpty());
}

} // namespace
} // namespace corvane::testing

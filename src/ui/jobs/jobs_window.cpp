/*
 * Lists the session's jobs from the runner's queue in a table, one row per job, with the job's id
 * kept in the Video cell's UserRole data. The queue's listChanged() rebuilds the rows, while
 * jobChanged() and a one-second clock only rewrite their texts, so elapsed and remaining times
 * keep moving. Each button reads the selected job's id at the moment of the click and acts through
 * the runner or the queue. The buttons are then enabled again from that job's state.
 */
#include "ui/jobs/jobs_window.h"

#include "platform/browser.h"
#include "progress/remaining_time.h"
#include "queue/job_queue.h"
#include "ui/common/theme.h"
#include "ui/job/mux_job.h"
#include "ui/jobs/queue_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

namespace {
// Elapsed and remaining times move on by themselves while a job runs.
constexpr int kClockIntervalMs = 1000;
} // namespace

// editSetup may be empty; Edit Setup is then hidden.
JobsWindow::JobsWindow(Services& services, QueueRunner& runner,
                       std::function<void(const MuxSetup&)> editSetup, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), runner_(runner), editSetup_(std::move(editSetup)) {
    setObjectName(QStringLiteral("jobs_window"));
    setWindowTitle(QStringLiteral("Jobs"));
    setAccessibleName(QStringLiteral("Jobs"));
    resize(860, 380);

    // With the '&' and the buddy, the heading's mnemonic moves focus to the table.
    auto* heading = new QLabel(QStringLiteral("&Jobs of this session:"), this);
    heading->setObjectName(QStringLiteral("jobs_heading"));
    // The table starts with no rows; rebuild() at the end of the constructor fills them.
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("jobs_table"));
    table_->setAccessibleName(QStringLiteral("Jobs of this session"));
    heading->setBuddy(table_);
    table_->setHorizontalHeaderLabels({QStringLiteral("Video"), QStringLiteral("Output"),
                                       QStringLiteral("State"), QStringLiteral("Elapsed"),
                                       QStringLiteral("Time Remaining")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(OutputColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(VideoColumn, QHeaderView::ResizeToContents);

    // Shown only while the table has no rows (see refresh()).
    empty_ = new QLabel(
        QStringLiteral("No jobs yet: \"Add to Queue\" or \"Start Job\" in the main window adds one."), this);
    empty_->setObjectName(QStringLiteral("jobs_empty_label"));
    empty_->setAccessibleName(empty_->text());

    auto* buttons = new QHBoxLayout;
    const auto add = [&](QPushButton* button) { buttons->addWidget(button); };
    add(show_ = addButton(QStringLiteral("Show Progress"), QStringLiteral("show_progress_button"),
                          [this](int id) { runner_.showProgress(id); }));
    add(stop_ = addButton(QStringLiteral("Stop"), QStringLiteral("stop_job_button"),
                          [this](int id) { runner_.stop(id, this); }));
    add(remove_ = addButton(QStringLiteral("Remove"), QStringLiteral("remove_job_button"),
                            [this](int id) { runner_.queue().remove(id); }));
    // selectJob() looks the job up by id, so the selection follows the moved job instead of
    // staying on the old row.
    add(up_ = addButton(QStringLiteral("Move Up"), QStringLiteral("move_job_up_button"), [this](int id) {
            runner_.queue().moveUp(id);
            selectJob(id);
        }));
    add(down_ =
            addButton(QStringLiteral("Move Down"), QStringLiteral("move_job_down_button"), [this](int id) {
                runner_.queue().moveDown(id);
                selectJob(id);
            }));
    add(retry_ = addButton(QStringLiteral("Retry"), QStringLiteral("retry_job_button"),
                           [this](int id) { runner_.retry(id, this); }));
    add(edit_ =
            addButton(QStringLiteral("Edit Setup"), QStringLiteral("edit_job_setup_button"), [this](int id) {
                // The job may have left the queue since the row was drawn, hence the null check.
                if (const Job* job = runner_.queue().job(id); job && editSetup_)
                    editSetup_(job->setup);
            }));
    edit_->setVisible(static_cast<bool>(editSetup_));
    add(folder_ = addButton(
            QStringLiteral("Open Folder"), QStringLiteral("open_job_folder_button"), [this](int id) {
                // absolutePath() of the output file is its folder: "C:/out/a.mp4" opens "C:/out".
                if (const Job* job = runner_.queue().job(id))
                    services_.browser.open(QUrl::fromLocalFile(QFileInfo(job->outputPath()).absolutePath()));
            }));
    buttons->addStretch();
    // Ended jobs stay listed, so a job that ended unseen can still be looked up, until
    // the user clears them.
    clearEnded_ = new QPushButton(QStringLiteral("Clear Ended"), this);
    clearEnded_->setObjectName(QStringLiteral("clear_ended_jobs_button"));
    clearEnded_->setAccessibleName(clearEnded_->text());
    // Clear Ended acts on the whole list, not on the selection, so it does not go through
    // addButton().
    connect(clearEnded_, &QPushButton::clicked, this, [this] { runner_.clearEnded(); });
    buttons->addWidget(clearEnded_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table_);
    layout->addWidget(empty_);
    layout->addLayout(buttons);

    // Rows change only on listChanged(); jobChanged() and each clock tick rewrite the texts of the
    // rows already there.
    const JobQueue& queue = runner_.queue();
    connect(&queue, &JobQueue::listChanged, this, &JobsWindow::rebuild);
    connect(&queue, &JobQueue::jobChanged, this, &JobsWindow::refresh);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &JobsWindow::updateButtons);
    clock_.setInterval(kClockIntervalMs);
    connect(&clock_, &QTimer::timeout, this, &JobsWindow::refresh);
    clock_.start();
    rebuild();
}

// With no row selected the action is skipped. updateButtons() runs either way, since the action
// may have changed the job's state.
QPushButton* JobsWindow::addButton(const QString& text, const QString& objectName,
                                   std::function<void(int)> action) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (const std::optional<int> id = currentJob())
            action(*id);
        updateButtons();
    });
    return button;
}

// A current row can remain after clearSelection(), so the row must also be selected. Returns
// nothing when there is no row or no cell.
std::optional<int> JobsWindow::currentJob() const {
    const int row = table_->currentRow();
    const QTableWidgetItem* item = row < 0 ? nullptr : table_->item(row, VideoColumn);
    if (!item || !table_->selectionModel()->isRowSelected(row, {}))
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

// Every row whose id matches is selected. With single selection the last such row is the one that
// stays selected.
void JobsWindow::selectJob(int id) {
    for (int row = 0; row < table_->rowCount(); ++row)
        if (table_->item(row, VideoColumn)->data(Qt::UserRole).toInt() == id)
            table_->selectRow(row);
    updateButtons();
}

// Reads every cell, which relies on rebuild() giving each cell an item.
QList<QStringList> JobsWindow::rowTexts() const {
    QList<QStringList> rows;
    for (int row = 0; row < table_->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < ColumnCount; ++column)
            texts << table_->item(row, column)->text();
        rows << texts;
    }
    return rows;
}

// The chosen id is read before the rows are resized, because a removal shifts rows. With ids 3, 5,
// 7 and 5 selected, removing 3 puts 5 on row 0, and it is selected there again. Blocking the
// table's signals keeps selection changes from calling updateButtons() while the rows are half
// built.
void JobsWindow::rebuild() {
    const std::optional<int> chosen = currentJob();
    const QSignalBlocker blocker(table_);
    const auto& jobs = runner_.queue().jobs();
    table_->setRowCount(static_cast<int>(jobs.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        for (int column = 0; column < ColumnCount; ++column)
            if (!table_->item(row, column))
                table_->setItem(row, column, new QTableWidgetItem);
        // Ids are written again for every row, as a job's position may have moved.
        table_->item(row, VideoColumn)->setData(Qt::UserRole, jobs[static_cast<size_t>(row)].id);
    }
    table_->clearSelection();
    if (chosen)
        selectJob(*chosen);
    refresh();
}

// Takes the time once, so every row of a pass uses the same moment.
void JobsWindow::refresh() {
    const JobQueue& queue = runner_.queue();
    const qint64 now = queue.now();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const Job* job = queue.job(table_->item(row, VideoColumn)->data(Qt::UserRole).toInt());
        if (!job)
            continue;
        // Writes only changed texts, so the one-second clock does not redraw unchanged cells. The
        // tooltip repeats the text for cells too narrow to show it all.
        const auto set = [&](int column, const QString& text) {
            QTableWidgetItem* item = table_->item(row, column);
            if (item->text() != text) {
                item->setText(text);
                item->setToolTip(text);
            }
        };
        set(VideoColumn, job->videoName());
        set(OutputColumn, QDir::toNativeSeparators(job->outputPath()));
        // A failed job with a cause shows it in brackets after the state text.
        QString state = jobStateText(job->state, job->percent);
        if (job->state == JobState::Failed && !job->cause.isEmpty())
            state += QStringLiteral(" (%1)").arg(job->cause);
        set(StateColumn, state);
        // An ended job is timed up to its end, a running one up to now. With startedMs 1000 and
        // now 66000, the cell shows elapsedText(65000); with no start time it is empty.
        const qint64 end = job->endedMs.value_or(now);
        set(ElapsedColumn, job->startedMs ? elapsedText(end - *job->startedMs) : QString());
        QString remaining;
        // An estimate is made only for a running job whose progress has begun; if the estimate
        // gives nothing, the cell is left empty.
        if (job->state == JobState::Running && job->progressSinceMs)
            if (const std::optional<qint64> left =
                    RemainingTime::estimateMs(now - *job->progressSinceMs, job->fraction))
                remaining = remainingText(*left);
        set(RemainingColumn, remaining);
    }
    empty_->setVisible(table_->rowCount() == 0);
    updateButtons();
}

void JobsWindow::updateButtons() {
    const std::optional<int> id = currentJob();
    const Job* job = id ? runner_.queue().job(*id) : nullptr;
    // With nothing selected, job is null, so every button that needs a job is off whatever this
    // default state says.
    const JobState state = job ? job->state : JobState::Queued;
    MuxJob* muxJob = id ? runner_.muxJob(*id) : nullptr;
    show_->setEnabled(muxJob && muxJob->window());
    stop_->setEnabled(job && state == JobState::Running && muxJob);
    remove_->setEnabled(job && state == JobState::Queued);
    up_->setEnabled(job && state == JobState::Queued);
    down_->setEnabled(job && state == JobState::Queued);
    retry_->setEnabled(job && hasEnded(state));
    edit_->setEnabled(job && hasEnded(state));
    // Open Folder needs an output that was written: a completed job, with or without warnings.
    folder_->setEnabled(job && (state == JobState::Completed || state == JobState::CompletedWithWarnings));
    const auto& jobs = runner_.queue().jobs();
    // Enabled while any listed job has ended, whichever row is selected.
    clearEnded_->setEnabled(
        std::any_of(jobs.begin(), jobs.end(), [](const Job& listed) { return hasEnded(listed.state); }));
}

} // namespace corvane

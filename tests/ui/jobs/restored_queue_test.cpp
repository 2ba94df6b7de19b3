// Every job is held to the same start rules wherever it comes from: a queue a former
// session left (damaged or hostile), a queued job's turn, and Retry from either window.
// The built muxer runs the jobs; whole folder listings show what was written.
#include "queue_fixture.h"

#include "job/start_rules.h"
#include "queue/queue_file.h"
#include "ui/common/hover_button.h"
#include "ui/job/progress_window.h"
#include "ui/jobs/jobs_window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <unistd.h>

namespace corvane::testing {
namespace {

using StartRules = QueueFixture;

// Reads the whole file, or gives an empty array when it cannot be opened, so a removed or
// unreadable kept.mp4 compares unequal to its expected text instead of stopping the test.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open is recorded as a fatal failure that returns from this helper only; the calling
// test carries on. The QFile destructor closes the file, so the bytes are on disk once the call
// returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder this process cannot write to: one without write permission, or for root
// (who writes anywhere the permissions say no) a folder of a read-only filesystem.
QString unwritableFolder(const QString& base) {
    // For a non-root user, permission bits alone stop writes. The folder is left with owner read
    // and execute only, so it can still be listed for the before-and-after comparison while
    // nothing can be created in it. Root ignores those bits, so /proc/sys is used when it is a
    // directory and not writable; otherwise the empty string means no such folder was found.
    if (::geteuid() != 0) {
        const QString folder = QDir(base).filePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return folder;
    }
    const QString kernelSettings = QStringLiteral("/proc/sys");
    return QFileInfo(kernelSettings).isDir() && !QFileInfo(kernelSettings).isWritable() ? kernelSettings
                                                                                        : QString();
}

// Each case writes a queue file as a former session would leave it, starts a fresh runner and
// accepts "Resume". It then checks each job's end and cause, the single "not run" message, and
// that out/, elsewhere/ and the locked folder hold exactly what the case allows.
TEST_F(StartRules, ARestoredQueueWritesNothingTheUserDidNotAgreeTo) {
    // Outputs in a case's folder: out/ (a folder the user chose), elsewhere/ (one they
    // never chose, holding a file someone needs) and link/ (a link to out/).
    enum Where { Out, Elsewhere, Link, Unwritable, LinkToKept, FieldsDiffer };
    // One job of the saved queue: which folder its output goes to, its file name, and how it must
    // end.
    struct Restored {
        Where where;
        const char* name;
        const char* ends; // "Completed" or the start of the reason it was not run
    };
    // answers are consumed in order, one per yes/no question after the resume question, which is
    // put in front of them later.
    const struct {
        const char* label;
        std::vector<Restored> jobs;
        std::deque<bool> answers; // after "Resume n queued jobs?" → yes
        QStringList outListing;   // out/ afterwards
        bool keptReplaced;        // elsewhere/kept.mp4 holds a mux afterwards
    } cases[] = {
        {"over an existing file outside the chosen folders, declined",
         {{Elsewhere, "kept.mp4", "Not run: you chose not to replace it."}},
         {false},
         {},
         false},
        {"over an existing file outside the chosen folders, agreed",
         {{Elsewhere, "kept.mp4", "Completed"}},
         {true},
         {},
         true},
        {"through a link at the output name to an existing file, declined",
         {{LinkToKept, "ln.mp4", "Not run: you chose not to replace it."}},
         {false},
         {"ln.mp4"},
         false},
        {"an output field that differs from the file the command writes, declined",
         {{FieldsDiffer, "kept.mp4", "Not run: you chose not to replace it."}},
         {false},
         {},
         false},
        {"two jobs, one output",
         {{Out, "same.mp4", "Completed"}, {Out, "same.mp4", "Not run: Another job is already writing"}},
         {},
         {"same.mp4"},
         false},
        {"two jobs, one output through a linked folder",
         {{Out, "same.mp4", "Completed"}, {Link, "same.mp4", "Not run: Another job is already writing"}},
         {},
         {"same.mp4"},
         false},
        {"an output in a folder that cannot be written",
         {{Unwritable, "x.mp4", "Not run: The folder "}, {Out, "fine.mp4", "Completed"}},
         {},
         {"fine.mp4"},
         false},
    };
    // round gives every case its own folder and its own video names, so files from one case never
    // meet another's in the shared working folder.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString base = dir.filePath(QStringLiteral("case %1").arg(++round));
        const QString out = base + QStringLiteral("/out");
        const QString elsewhere = base + QStringLiteral("/elsewhere");
        const QString kept = elsewhere + QStringLiteral("/kept.mp4");
        ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(elsewhere));
        // link/ is a symbolic link to out/, so link/same.mp4 and out/same.mp4 are one file. The
        // linked-folder case expects the second job refused for that reason.
        ASSERT_TRUE(QFile::link(out, base + QStringLiteral("/link")));
        // A small fixed text: afterwards an exact byte match shows it untouched, and a size over
        // 1000 shows a mux replaced it.
        writeFile(kept, "someone's file");
        // Computed for every case, even though only the Unwritable case writes there; its listing
        // is still compared when it exists.
        const QString locked = unwritableFolder(base);
        std::vector<MuxSetup> setups;
        bool skip = false;
        for (const Restored& job : c.jobs) {
            // setupNamed copies a fresh video named "r<round> <index>" and gives a default output,
            // which chooseOutput then replaces.
            MuxSetup setup = setupNamed(QStringLiteral("r%1 %2").arg(round).arg(setups.size()));
            const QString name = QLatin1String(job.name);
            switch (job.where) {
            case Out:
                setup.chooseOutput(out + '/' + name);
                break;
            case Elsewhere:
                setup.chooseOutput(elsewhere + '/' + name);
                break;
            case Link:
                setup.chooseOutput(base + QStringLiteral("/link/") + name);
                break;
            // out/ln.mp4 is a link to elsewhere/kept.mp4, so out/ lists ln.mp4 even when declined,
            // while kept.mp4 must keep its text.
            case LinkToKept:
                ASSERT_TRUE(QFile::link(kept, out + '/' + name));
                setup.chooseOutput(out + '/' + name);
                break;
            // chooseOutput sets both output fields, then output alone is moved, so the two fields
            // name different files. Declined, neither out/ nor kept.mp4 may change.
            case FieldsDiffer: // the shown output is harmless; the command's is not
                setup.chooseOutput(elsewhere + '/' + name);
                setup.output = out + '/' + name;
                break;
            case Unwritable:
                // With no unwritable folder the setup is still built, but the case is reported and
                // skipped after the loop.
                skip = locked.isEmpty();
                setup.chooseOutput(locked + '/' + name);
                break;
            }
            setups.push_back(setup);
        }
        if (skip) {
            ADD_FAILURE() << "no folder this process cannot write to";
            continue;
        }
        // Listings are taken before the runner exists, so anything a restored job writes shows up
        // as a difference.
        const QStringList elsewhereBefore = folderEntries(elsewhere);
        const QStringList lockedBefore = locked.isEmpty() ? QStringList() : folderEntries(locked);
        // Written before makeRunner, so the new runner finds this file when it offers the saved
        // queue.
        ASSERT_TRUE(queue_file::write(queueFile(), setups));

        makeRunner();
        // Clearing after makeRunner leaves only the dialogs raised by the offer and the runs that
        // follow.
        dialogs.calls.clear();
        dialogs.yesNoAnswers = c.answers;
        // push_front keeps the resume answer ahead of the case's own answers, which come from
        // later questions.
        dialogs.yesNoAnswers.push_front(true); // "Resume n queued jobs?"
        runner->offerSavedQueue(nullptr);
        ASSERT_TRUE(waitForAllEnded());

        const auto questions = dialogs.callsOf(QStringLiteral("yesno"));
        ASSERT_FALSE(questions.empty());
        // The resume question names every job's lastOutput in native separators, including outputs
        // that are later refused.
        for (const MuxSetup& setup : setups)
            EXPECT_TRUE(questions[0].text.contains(QDir::toNativeSeparators(setup.lastOutput)))
                << questions[0].text.toStdString();
        const auto& jobs = runner->queue().jobs();
        ASSERT_EQ(jobs.size(), c.jobs.size());
        // notRun counts the jobs the case expects refused; each must end Failed with a cause
        // beginning with the case's text.
        int notRun = 0;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const QString ends = QLatin1String(c.jobs[i].ends);
            if (ends == QLatin1String("Completed")) {
                EXPECT_EQ(jobs[i].state, JobState::Completed) << i << jobs[i].cause.toStdString();
            } else {
                ++notRun;
                EXPECT_EQ(jobs[i].state, JobState::Failed) << i;
                EXPECT_TRUE(jobs[i].cause.startsWith(ends)) << i << jobs[i].cause.toStdString();
            }
        }
        // Each job not run is named in one message, not dropped without a word.
        const auto told = dialogs.callsOf(QStringLiteral("information"));
        // All refused jobs share one information message, and a queue where everything ran shows
        // none.
        ASSERT_EQ(told.size(), notRun ? 1u : 0u);
        if (notRun) {
            EXPECT_TRUE(told[0].text.contains(QStringLiteral("not run"))) << told[0].text.toStdString();
        }

        EXPECT_EQ(folderEntries(out), c.outListing);
        EXPECT_EQ(folderEntries(elsewhere), elsewhereBefore);
        if (!locked.isEmpty()) {
            EXPECT_EQ(folderEntries(locked), lockedBefore);
        }
        if (c.keptReplaced) {
            EXPECT_GT(QFileInfo(kept).size(), 1000);
        } else {
            EXPECT_EQ(contentOf(kept), "someone's file");
        }
    }
}

// The job fails because its audio is moved away by the time the queue runs. Retry must then run
// the command stored at enqueue time even though host.tool now points to a failing script, and
// Edit Setup must hand back the setup unchanged.
TEST_F(StartRules, AFailedQueuedJobOffersRetryAndEditSetupAndRetryRunsItsOwnCommand) {
    runner->queue().hold(true);
    const MuxSetup setup = setupNamed(QStringLiteral("queued"));
    const int id = runner->enqueue(setup);
    // Captured at enqueue so the retried job's arguments can be compared with it after the run.
    const QStringList command = runner->queue().job(id)->command.arguments;
    const QString audio = *setup.audioTracks[0].input;
    // Renamed rather than removed, so the same file can be put back before the retry.
    ASSERT_TRUE(QFile::rename(audio, audio + QStringLiteral(".away")));
    runner->queue().hold(false);
    ASSERT_TRUE(waitForAllEnded());
    ASSERT_EQ(runner->queue().job(id)->state, JobState::Failed);

    runner->showProgress(id);
    QPointer<MuxJob> failed = runner->muxJob(id);
    ASSERT_TRUE(failed && failed->window());
    ProgressWindow* window = failed->window();
    EXPECT_TRUE(window->retryButton()->isVisible());
    EXPECT_TRUE(window->editSetupButton()->isVisible());

    window->editSetupButton()->click();
    ASSERT_EQ(host.editedSetups.size(), 1u);
    // Edit Setup passes the job's own setup to the host, equal to the one enqueued.
    EXPECT_TRUE(host.editedSetups[0] == setup);

    // The tool as now stored would fail: the retry runs the job's own command all the same.
    host.tool = fakeTool("exit 3");
    ASSERT_TRUE(QFile::rename(audio + QStringLiteral(".away"), audio));
    window->retryButton()->click();
    // Retry makes a new MuxJob; the QPointer still refers to the first one, so unequal pointers
    // show a separate run.
    ASSERT_NE(runner->muxJob(id), failed.data()); // a run with a window of its own
    ASSERT_TRUE(waitForAllEnded());
    EXPECT_EQ(runner->queue().job(id)->state, JobState::Completed)
        << runner->queue().job(id)->cause.toStdString();
    EXPECT_EQ(runner->queue().job(id)->command.arguments, command);
    EXPECT_TRUE(QFileInfo(*setup.output).size() > 1000);
    EXPECT_EQ(runner->queue().jobs().size(), 1u); // the same job, run again
    // Neither Edit Setup nor Retry raised any dialog.
    EXPECT_TRUE(dialogs.calls.empty());
}

// A failed job's output is being written by another running job, reached through a linked folder.
// Retry from the progress window and from the jobs window must each be refused with an error and
// no question, leaving the folder as it was.
TEST_F(StartRules, RetryIntoAnOutputAnotherRunningJobWritesIsRefusedFromEitherWindow) {
    runner->queue().hold(true);
    const MuxSetup setup = setupNamed(QStringLiteral("contested"));
    const int failedId = runner->enqueue(setup);
    // Without its video the queued job fails, which leaves it with a Retry button.
    QFile::remove(*setup.videoInput);
    runner->queue().hold(false);
    ASSERT_TRUE(waitForAllEnded());
    ASSERT_EQ(runner->queue().job(failedId)->state, JobState::Failed);

    // Another job now writes that output, slowly, through a link to its folder.
    const QString linked = dir.filePath(QStringLiteral("linked"));
    // linked points at the working folder itself, so linked/<name> is the same file as the failed
    // job's output.
    ASSERT_TRUE(QFile::link(dir.path(), linked));
    MuxSetup other = setupNamed(QStringLiteral("other"));
    other.chooseOutput(linked + '/' + QFileInfo(*setup.output).fileName());
    const QString go = dir.filePath(QStringLiteral("go"));
    // The script polls for the go file, holding the job in Running for as long as the test needs;
    // it exits 1 once go appears.
    const int busyId = runner->startNow(
        Job::form(fakeTool("while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done; exit 1"), other));
    ASSERT_EQ(runner->queue().job(busyId)->state, JobState::Running);
    // Taken while the busy job runs; two refused retries must leave it unchanged.
    const QStringList before = folderEntries(dir.path());

    runner->showProgress(failedId);
    ProgressWindow* window = runner->muxJob(failedId)->window();
    ASSERT_TRUE(window && window->retryButton()->isVisible());
    window->retryButton()->click();
    JobsWindow jobsWindow(*services, *runner, nullptr);
    jobsWindow.show();
    // Row 0 is the failed job because it was enqueued before the busy one.
    jobsWindow.table()->selectRow(0); // the failed job, first in the list
    QPushButton* retry = jobsWindow.findChild<QPushButton*>(QStringLiteral("retry_job_button"));
    ASSERT_TRUE(retry && retry->isEnabled());
    retry->click();

    const auto errors = dialogs.callsOf(QStringLiteral("error"));
    // One refusal from each window, none turned into a yes/no question.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors)
        EXPECT_TRUE(error.text.startsWith(QStringLiteral("Another job is already writing")))
            << error.text.toStdString();
    EXPECT_EQ(runner->queue().job(failedId)->state, JobState::Failed);
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("yesno")).empty());
    EXPECT_EQ(folderEntries(dir.path()), before);
    // Creating go lets the script exit, so the test ends with no tool process still running.
    writeFile(go, "");
    ASSERT_TRUE(waitForAllEnded());
}

} // namespace
} // namespace corvane::testing

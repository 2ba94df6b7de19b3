#include "ui/job/job_launcher.h"

#include "config/config_store.h"
#include "job/start_rules.h"
#include "platform/job_registry.h"
#include "platform/terminal.h"
#include "ui/common/dialogs.h"
#include "ui/job/mux_job.h"
#include "ui/jobs/queue_runner.h"

#include <QDir>
#include <QProcess>

namespace corvane {

namespace {
const QString kDefaultShell = QStringLiteral("Default");
const QString kDebugShell = QStringLiteral("Debug");
} // namespace

JobLauncher::JobLauncher(Services& services, JobHost& host, QueueRunner& runner, QObject* parent)
    : QObject(parent), services_(services), host_(host), runner_(runner) {
    connect(&runner_, &QueueRunner::jobStarted, this, &JobLauncher::jobStarted);
}

JobLauncher::~JobLauncher() {
    // The terminals are children of this object, and a QProcess destroyed while running
    // forces its process at once: they end by the usual policy first.
    services_.jobs.endAll();
}

void JobLauncher::endAllJobs() {
    runner_.endWithProgram();
    services_.jobs.endAll();
}

void JobLauncher::start() {
    launch(false);
}

void JobLauncher::addToQueue() {
    launch(true);
}

void JobLauncher::launch(bool queue) {
    QWidget* parent = host_.hostWindow();
    Dialogs& dialogs = services_.dialogs;
    // A copy: Clear Inputs may empty the window's setup while this job runs.
    const MuxSetup setup = host_.muxSetup();
    Job job = Job::form(host_.mp4boxPath(), setup);

    std::optional<StartVerdict> verdict;
    if (setup.output) {
        verdict = judgeStart(job, runner_.queue().outputsInUse());
        // A job that may not start anyway is not asked about the file it would replace.
        if (verdict->allowed() && verdict->replacesFile && !askToOverwrite(dialogs, parent, *setup.output)) {
            host_.chooseOutput();
            return;
        }
    }

    // Every reason not to run is told, the output's first, then each input in order.
    bool refused = false;
    if (!setup.output) {
        dialogs.information(parent, QStringLiteral("Information"),
                            QStringLiteral("You must select an output for the program to continue"));
        refused = true;
    } else if (verdict->refusal) {
        dialogs.error(parent, QStringLiteral("Error!"), *verdict->refusal);
        refused = true;
    }
    for (const CommandFailure& failure : job.command.failures) {
        // A video that is there but states no frame rate (a raw stream without timing)
        // needs the rate typed in, not the video box cleared: say so.
        if (failure.kind == CommandPartKind::Video && setup.videoInput && !setup.videoFrameRate)
            dialogs.error(
                parent, QStringLiteral("Error!"),
                QStringLiteral("The frame rate of %1 is not in the stream: type it in Framerate (FPS)")
                    .arg(QDir::toNativeSeparators(*setup.videoInput)));
        else
            dialogs.error(parent, QStringLiteral("Error!"),
                          QStringLiteral("Please input or clear the %1 input box").arg(failureName(failure)));
        refused = true;
    }
    if (refused)
        return;
    job.replaceAgreed = verdict->replacesFile;

    if (queue) {
        runner_.enqueue(std::move(job));
        clearInputsWhenAsked();
        return;
    }

    const QString shell = host_.shellOption();
    if (shell == kDefaultShell) {
        runner_.startNow(std::move(job));
        clearInputsWhenAsked();
    } else if (shell == kDebugShell) {
        QString why;
        QProcess* terminal = runInVisibleTerminal(job.command.program, job.command.arguments, this, &why);
        if (!terminal) {
            dialogs.error(
                parent, QStringLiteral("Error!"),
                QStringLiteral("Debug mode shows the command in a terminal window, and none could be "
                               "started.\n\n%1")
                    .arg(why));
            return;
        }
        // Not followed further, but ended with the program like any job.
        services_.jobs.add(terminal);
        clearInputsWhenAsked();
    }
    // Any other shell choice runs nothing.
}

void JobLauncher::clearInputsWhenAsked() {
    if (services_.config.value(config_keys::kResetOnStartSection, config_keys::kOptionKey) ==
        QLatin1String("on"))
        host_.clearInputs();
}

} // namespace corvane

#include "ui/job/job_launcher.h"

#include "check/output_refusal.h"
#include "check/setup_expectation.h"
#include "config/config_store.h"
#include "mux/mux_command.h"
#include "platform/job_registry.h"
#include "platform/terminal.h"
#include "ui/common/dialogs.h"
#include "ui/job/mux_job.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace corvane {

namespace {
const QString kDefaultShell = QStringLiteral("Default");
const QString kDebugShell = QStringLiteral("Debug");
} // namespace

JobLauncher::JobLauncher(Services& services, JobHost& host, SharedSetting& autoCloseWindow, QObject* parent)
    : QObject(parent), services_(services), host_(host), autoCloseWindow_(autoCloseWindow) {}

JobLauncher::~JobLauncher() {
    // The terminals are children of this object, and a QProcess destroyed while running
    // forces its process at once: they end by the usual policy first.
    services_.jobs.endAll();
}

QList<MuxJob*> JobLauncher::jobs() const {
    QList<MuxJob*> alive;
    for (const QPointer<MuxJob>& job : jobs_)
        if (job)
            alive.append(job);
    return alive;
}

void JobLauncher::endAllJobs() {
    for (MuxJob* job : jobs())
        job->endWithProgram();
    services_.jobs.endAll();
}

void JobLauncher::start() {
    if (confirmOutput())
        checkInputsAndRun();
}

void JobLauncher::addToQueue() {
    if (confirmOutput())
        checkInputsAndRun(true);
}

bool JobLauncher::confirmOutput() {
    const std::optional<QString> output = host_.muxSetup().output;
    // An output another job writes or will write is refused by the checks of the job
    // itself (outputRefusal), with the other inputs.
    if (output && QFileInfo(*output).isFile()) {
        if (!askToOverwrite(services_.dialogs, host_.hostWindow(), *output)) {
            host_.chooseOutput();
            return false;
        }
    }
    // A missing output is reported by the job itself, together with the inputs.
    return true;
}

void JobLauncher::checkInputsAndRun(bool queue) {
    // A copy: Clear Inputs may empty the window's setup while this job runs.
    runSetup(host_.muxSetup(), true, queue);
}

void JobLauncher::runSetup(const MuxSetup& setup, bool fromWindow, bool queue) {
    QWidget* parent = host_.hostWindow();
    Dialogs& dialogs = services_.dialogs;

    bool refused = false;
    if (!setup.output) {
        dialogs.information(parent, QStringLiteral("Information"),
                            QStringLiteral("You must select an output for the program to continue"));
        refused = true;
    } else {
        QSet<QString> inUse;
        for (MuxJob* job : jobs())
            if (job->running() && !job->output().isEmpty())
                inUse.insert(outputKey(job->output()));
        if (outputsInUse_)
            for (const QString& queued : outputsInUse_())
                inUse.insert(outputKey(queued));
        if (const std::optional<QString> why = outputRefusal(*setup.output, inUse)) {
            dialogs.error(parent, QStringLiteral("Error!"), *why);
            refused = true;
        }
    }
    const MuxCommand command = MuxCommand::form(host_.mp4boxPath(), setup);
    for (const CommandFailure& failure : command.failures) {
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

    if (queue) {
        emit queueRequested(setup);
        if (fromWindow)
            clearInputsWhenAsked();
        return;
    }

    const QString shell = host_.shellOption();
    if (shell == kDefaultShell) {
        MuxJob::Command job;
        job.program = command.program;
        job.arguments = command.arguments;
        job.windowTitle = QFileInfo(*setup.videoInput).completeBaseName();
        job.totalSegments = totalProgressSegments(setup);
        job.expectation = expectationOf(setup);
        job.setup = setup;
        auto* muxJob = new MuxJob(services_, autoCloseWindow_, std::move(job), parent, this);
        connect(muxJob, &MuxJob::retryRequested, this, &JobLauncher::retry);
        connect(muxJob, &MuxJob::editSetupRequested, this,
                [this](const MuxSetup& jobSetup) { host_.editSetup(jobSetup); });
        jobs_.append(muxJob);
        jobs_.removeAll(QPointer<MuxJob>());
        muxJob->start();
        emit jobStarted(muxJob);
        emit jobStartedFrom(muxJob, setup);
        if (fromWindow)
            clearInputsWhenAsked();
    } else if (shell == kDebugShell) {
        QString why;
        QProcess* terminal = runInVisibleTerminal(command.program, command.arguments, this, &why);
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
        if (fromWindow)
            clearInputsWhenAsked();
    }
    // Any other shell choice runs nothing.
}

void JobLauncher::retry(const MuxSetup& setup) {
    // The failed run may have left nothing, or the user may have made a file of that
    // name since: an existing output is replaced only when the user says so.
    if (setup.output && QFileInfo(*setup.output).isFile() &&
        !askToOverwrite(services_.dialogs, host_.hostWindow(), *setup.output))
        return;
    runSetup(setup, false);
}

void JobLauncher::clearInputsWhenAsked() {
    if (services_.config.value(config_keys::kResetOnStartSection, config_keys::kOptionKey) ==
        QLatin1String("on"))
        host_.clearInputs();
}

} // namespace corvane

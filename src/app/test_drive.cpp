#include "app/test_drive.h"

#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace corvane {

namespace {

void say(const QString& text) {
    std::fprintf(stdout, "test drive: %s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void endWith(int code, const QString& why) {
    say(why);
    QCoreApplication::exit(code);
}

void followJob(MuxJob* job) {
    say(QStringLiteral("job started"));
    // A completed output is read back before the job ends: its lines come first.
    auto checkLines = std::make_shared<QStringList>();
    QObject::connect(job, &MuxJob::outputChecked, job,
                     [checkLines](const OutputCheckResult& result) { *checkLines = result.logLines(); });
    QObject::connect(job, &MuxJob::ended, job, [checkLines](const JobOutcome& outcome) {
        say(outcome.logLine());
        for (const QString& line : *checkLines)
            say(line);
        // Completed means the output was read back and matched what was asked.
        const bool done = outcome.end == JobState::Completed && !checkLines->isEmpty();
        endWith(done ? 0 : 1, done ? QStringLiteral("done") : QStringLiteral("failed"));
    });
}

} // namespace

void driveFromScriptForTests(QApplication& app, MainWindow& window) {
    const QString script = qEnvironmentVariable("CORVANE_TEST_DRIVE");
    if (script.isEmpty())
        return;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTimer::singleShot(0, &app, [script] { endWith(1, QStringLiteral("cannot read ") + script); });
        return;
    }
    QStringList inputs;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            inputs << QString::fromLocal8Bit(line.trimmed());

    // Every 50 ms: a message box ends the run (none is expected, start-up's included);
    // once the window is shown the files are dropped, and once every input has been
    // read, Start Job is pressed.
    auto* tick = new QTimer(&window);
    auto waited = std::make_shared<int>(0);
    auto dropped = std::make_shared<bool>(false);
    auto started = std::make_shared<bool>(false);
    QObject::connect(tick, &QTimer::timeout, &window, [&window, tick, waited, dropped, started, inputs] {
        *waited += 50;
        if (QWidget* box = QApplication::activeModalWidget()) {
            // Start-up's own notes (the included tools in use) are closed as Escape
            // would; a box once the files are in is a failure.
            say(QStringLiteral("a box opened: ") + box->windowTitle());
            box->close();
            if (*dropped) {
                tick->stop();
                // Repeated until the main event loop runs: an exit asked for inside a
                // box's own loop is lost.
                auto* again = new QTimer(&window);
                QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(1); });
                again->start(100);
                say(QStringLiteral("failed"));
            }
            return;
        }
        if (*waited > 300000) {
            tick->stop();
            endWith(1, QStringLiteral("no end after 5 minutes"));
            return;
        }
        if (*started || !window.isVisible() || !window.panel())
            return;
        if (!*dropped) {
            *dropped = true;
            say(QStringLiteral("dropping ") + inputs.join(QStringLiteral(", ")));
            window.panel()->takeDroppedFiles(inputs);
            return;
        }
        if (window.panel()->inputsBusy() || window.panel()->dropPending())
            return;
        auto* start = window.findChild<QPushButton*>(QStringLiteral("start_button"));
        if (!start || !start->isEnabled())
            return;
        *started = true;
        QObject::connect(window.jobLauncher(), &JobLauncher::jobStarted, &window, followJob);
        say(QStringLiteral("pressing Start Job"));
        start->click();
    });
    tick->start(50);
}

} // namespace corvane

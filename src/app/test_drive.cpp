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

    QTimer::singleShot(0, &window, [&window, inputs] {
        say(QStringLiteral("dropping ") + inputs.join(QStringLiteral(", ")));
        window.panel()->takeDroppedFiles(inputs);
    });

    QObject::connect(window.jobLauncher(), &JobLauncher::jobStarted, &window, [](MuxJob* job) {
        say(QStringLiteral("job started"));
        QObject::connect(job, &MuxJob::ended, job, [](const JobOutcome& outcome) { say(outcome.logLine()); });
        QObject::connect(job, &MuxJob::outputChecked, job, [job](const OutputCheckResult& result) {
            for (const QString& line : result.logLines())
                say(line);
            const bool completed = job->outcome() && job->outcome()->end == JobEnd::Completed;
            endWith(completed && result.matches() ? 0 : 1,
                    completed && result.matches() ? QStringLiteral("done") : QStringLiteral("failed"));
        });
    });

    // Every 50 ms: a message box ends the run (none is expected), and once every input
    // has been read, Start Job is pressed.
    auto* tick = new QTimer(&window);
    auto started = std::make_shared<bool>(false);
    auto waited = std::make_shared<int>(0);
    QObject::connect(tick, &QTimer::timeout, &window, [&window, tick, started, waited] {
        *waited += 50;
        if (QWidget* box = QApplication::activeModalWidget()) {
            say(QStringLiteral("a box opened: ") + box->windowTitle());
            box->close();
            tick->stop();
            endWith(1, QStringLiteral("failed"));
            return;
        }
        if (*waited > 300000) {
            tick->stop();
            endWith(1, QStringLiteral("no end after 5 minutes"));
            return;
        }
        if (*started || *waited < 200 || window.panel()->inputsBusy())
            return;
        auto* start = window.findChild<QPushButton*>(QStringLiteral("start_button"));
        if (!start || !start->isEnabled())
            return;
        *started = true;
        say(QStringLiteral("pressing Start Job"));
        start->click();
    });
    tick->start(50);
}

} // namespace corvane

// Usage: bench_progress_window [lines]
// Runs one job whose tool writes the lines as fast as it can, through the same
// launcher, job and window the program uses, and prints:
//   - the time from Start Job until the last line is shown in the log,
//   - the longest gap between two ticks of a 1 ms timer (the longest stall of the
//     event loop, i.e. of the window).
#include "config/config_store.h"
#include "media/media_report.h"
#include "platform/browser.h"
#include "platform/desktop_notifier.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "ui/common/dialogs.h"
#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"
#include "ui/jobs/queue_runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>

using namespace corvane;

namespace {

struct BenchHost : JobHost {
    MuxSetup setup;
    QString tool;
    QWidget* hostWindow() override { return nullptr; }
    const MuxSetup& muxSetup() const override { return setup; }
    QString mp4boxPath() const override { return tool; }
    QString shellOption() const override { return QStringLiteral("Default"); }
    void chooseOutput() override {}
    void clearInputs() override {}
    void editSetup(const MuxSetup&) override {}
};

struct SilentDialogs : Dialogs {
    void information(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    bool askYesNoFocusNo(QWidget*, const QString&, const QString&) override { return false; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&,
                     const QString&) override {
        return {};
    }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};
struct NoNotices : Notifier {
    void notify(const QString&, const QString&) override {}
};

struct NoTools : ToolRunner {
    ToolResult run(const QString&, const QStringList&) override { return {}; }
};
struct NoBrowser : BrowserOpener {
    void open(const QUrl&) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    ConfigStore config(dir.filePath(QStringLiteral("config.ini")));
    config.loadAndComplete();
    config.saveAutoClose(QStringLiteral("off"));
    config.saveResetOnJob(QStringLiteral("off"));

    // The tool: a script that writes the lines with yes | head, as fast as a pipe takes them.
    const QString script = dir.filePath(QStringLiteral("writer.sh"));
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nyes 'Importing: |====      | (45/100)' | head -n \"$LINES_TO_WRITE\"\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("LINES_TO_WRITE", QByteArray::number(lines));

    BenchHost host;
    host.tool = QLatin1Char('"') + script + QLatin1Char('"');
    host.setup.videoInput = dir.filePath(QStringLiteral("video.h264"));
    host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("24"));
    host.setup.setDefaultOutput(*host.setup.videoInput);

    MediaInfoInspector media;
    SilentDialogs dialogs;
    NoTools tools;
    NoBrowser browser;
    JobRegistry jobs;
    Services services{config, media, dialogs, tools, browser, jobs};
    SharedSetting autoClose(QStringLiteral("off"));
    NoNotices notices;
    QueueRunner runner(
        services, autoClose, notices, [&host] { return host.tool; }, nullptr, QString());
    JobLauncher launcher(services, host, runner);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        if (now - lastTick > 20000000 && qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "gap %.1f ms ending at %.1f ms\n", (now - lastTick) / 1e6, now / 1e6);
        lastTick = now;
    });

    qint64 shownAt = -1;
    qint64 openedAt = -1;
    qint64 openingGap = 0;
    QObject::connect(&launcher, &JobLauncher::jobStarted, [&](MuxJob* job) {
        // Opening the first window of the program loads fonts and styles once; that
        // pause is reported on its own, the streaming pauses are measured from here.
        openedAt = clock.nsecsElapsed();
        openingGap = openedAt - lastTick;
        lastTick = openedAt;
        longestGap = 0;
        QObject::connect(job, &MuxJob::ended, [&, job](const JobOutcome& outcome) {
            shownAt = clock.nsecsElapsed();
            auto* log = job->window()->findChild<QPlainTextEdit*>(QStringLiteral("encode_window_progress"));
            // The tool's lines plus the closing line.
            const int blocks = log->document()->blockCount();
            std::printf("outcome: %s\nlog lines: %d (expected %d)\n", qPrintable(outcome.logLine()), blocks,
                        lines + 1);
            // BENCH_SCREENSHOT=file.png keeps a picture of the window at the end.
            const QString picture = qEnvironmentVariable("BENCH_SCREENSHOT");
            if (!picture.isEmpty())
                job->window()->grab().save(picture);
            QTimer::singleShot(50, &app, &QApplication::quit);
        });
    });

    clock.start();
    ticker.start();
    QTimer::singleShot(0, [&] { launcher.start(); });
    app.exec();

    std::printf("lines: %d\n", lines);
    std::printf("time until the last line was shown: %.0f ms (goal <= 2000 ms)\n", shownAt / 1e6);
    std::printf("opening the window (Start Job to window shown, first window of the program): %.1f ms\n",
                openingGap / 1e6);
    std::printf("longest event loop pause while the lines came in: %.1f ms (goal <= 50 ms)\n",
                longestGap / 1e6);
    return shownAt >= 0 ? 0 : 1;
}

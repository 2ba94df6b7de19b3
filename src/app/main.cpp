// Corvane: puts one MP4 file together from separate media files with MP4Box.
#include "config/config_store.h"
#include "media/media_report.h"
#include "platform/browser.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "platform/working_folder.h"
#include "ui/common/dialogs.h"
#include "ui/common/services.h"
#include "ui/main_window/main_window.h"

#include "app/test_drive.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

// CORVANE_TEST_QUIT_AFTER_MS=N: for tests that start the real program (an installed
// copy, say). Every N ms a box that is open gets closed as Escape would, and the first
// tick once the event loop runs ends the program. Without the variable nothing happens.
void endAfterStartUpForTests(QApplication& app) {
    const int interval = qEnvironmentVariableIntValue("CORVANE_TEST_QUIT_AFTER_MS");
    if (interval <= 0)
        return;
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [timer] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
            return;
        }
        // A tick outside every box's own event loop: start-up is over.
        timer->stop();
        QCoreApplication::exit(0);
    });
    timer->start(interval);
}

} // namespace

int main(int argc, char** argv) {
    // The program reads no command line; argc/argv only reach Qt.
    QApplication app(argc, argv);

    // Installed, the working folder is the user's own; from a build folder it is the
    // current folder as always.
    const QString programDir = QCoreApplication::applicationDirPath();
    const corvane::WorkingFolder folder = corvane::workingFolderFor(
        programDir, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    corvane::useWorkingFolder(folder);
    if (folder.installed())
        corvane::prepareUserWorkingFolder(folder, programDir);
    endAfterStartUpForTests(app);

    corvane::ConfigStore config(folder.configFile());
    corvane::MediaInfoInspector media;
    corvane::QtDialogs dialogs;
    corvane::ProcessToolRunner tools;
    corvane::DesktopBrowserOpener browser;
    corvane::JobRegistry jobs;
    corvane::Services services{config, media, dialogs, tools, browser, jobs};

    corvane::MainWindow window(services);
    QObject::connect(&window, &corvane::MainWindow::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    corvane::driveFromScriptForTests(app, window);
    window.startUp();
    const int code = app.exec();
    // Jobs still running when the event loop ends some other way (a session logout)
    // must not outlive the program.
    jobs.endAll();
    return code;
}

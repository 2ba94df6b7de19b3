// Corvane: puts one MP4 file together from separate media files with MP4Box.
#include "config/config_store.h"
#include "media/media_report.h"
#include "platform/browser.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "ui/common/dialogs.h"
#include "ui/common/services.h"
#include "ui/main_window/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The program reads no command line; argc/argv only reach Qt.
    QApplication app(argc, argv);

    corvane::ConfigStore config(corvane::kDefaultConfigPath);
    corvane::MediaInfoInspector media;
    corvane::QtDialogs dialogs;
    corvane::ProcessToolRunner tools;
    corvane::DesktopBrowserOpener browser;
    corvane::JobRegistry jobs;
    corvane::Services services{config, media, dialogs, tools, browser, jobs};

    corvane::MainWindow window(services);
    QObject::connect(&window, &corvane::MainWindow::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.startUp();
    const int code = app.exec();
    // Jobs still running when the event loop ends some other way (a session logout)
    // must not outlive the program.
    jobs.endAll();
    return code;
}

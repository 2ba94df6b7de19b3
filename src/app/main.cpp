// Corvane: puts one MP4 file together from separate media files with MP4Box.
#include "config/config_store.h"
#include "media/media_report.h"
#include "media/mediainfo_library.h"
#include "platform/browser.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "platform/working_folder.h"
#include "ui/common/dialogs.h"
#include "ui/common/services.h"
#include "ui/main_window/main_window.h"
#include "util/detached_work.h"

#include "app/test_drive.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QEvent>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
        // A tick outside every box's own event loop: start-up is over. The line tells a
        // test the moment the program was asked to end, so it can time the ending.
        timer->stop();
        std::fputs("corvane: quitting\n", stderr);
        std::fflush(stderr);
        QCoreApplication::exit(0);
    });
    timer->start(interval);
}

// Loads MediaInfo on a worker once the window has painted for the first time: the window
// shows without waiting for the library and what it pulls in, and the first reading
// finds it loaded.
class MediaInfoPreload : public QObject {
  public:
    explicit MediaInfoPreload(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After this paint has reached the screen.
            QTimer::singleShot(0, this, [this] {
                corvane::runDetached([] { corvane::MediaInfoLibrary::shared().api(); });
                deleteLater();
            });
        }
        return false;
    }
};

// A reading that finds MediaInfo unusable says why in a box over the window, one box at
// a time (a drop of several files reads them all).
void tellWhenMediaInfoFails(QWidget& window, corvane::Dialogs& dialogs) {
    auto showing = std::make_shared<bool>(false);
    corvane::MediaInfoLibrary::shared().setFailureNotice(
        [&window, &dialogs, showing](const QString& message) {
            QMetaObject::invokeMethod(
                &window,
                [&window, &dialogs, showing, message] {
                    if (*showing)
                        return;
                    *showing = true;
                    dialogs.error(&window, QStringLiteral("MediaInfo"), message);
                    *showing = false;
                },
                Qt::QueuedConnection);
        });
}

void describeArguments(QCommandLineParser& arguments) {
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    arguments.setApplicationDescription(
        QStringLiteral("Puts one MP4 file together from separate media files."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("files"),
                                    QStringLiteral("Video, audio, subtitle and chapter files to open."),
                                    QStringLiteral("[FILE...]"));
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer on the terminal, also where no display is.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
            argument == "--version") {
            QCoreApplication terminal(argc, argv);
            QCommandLineParser arguments;
            describeArguments(arguments);
            arguments.process(terminal); // prints and ends the program
            return 0;
        }
    }

    int code = 0;
    // Outside the window's scope: a reading given up on may still use it as that ends.
    corvane::MediaInfoInspector media;
    {
        QApplication app(argc, argv);
        // Files named on the command line (a file manager's "Open With") are taken as a
        // drop of those files would be. Qt's own options are already gone from the list.
        QCommandLineParser arguments;
        describeArguments(arguments);
        arguments.process(app);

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
        corvane::QtDialogs dialogs;
        // The jobs' process trees also end the tools a window stops; they outlive both.
        corvane::JobRegistry jobs;
        corvane::ProcessToolRunner tools(jobs.processTrees());
        corvane::DesktopBrowserOpener browser;
        corvane::Services services{config, media, dialogs, tools, browser, jobs};

        corvane::MainWindow window(services);
        QObject::connect(&window, &corvane::MainWindow::programEnded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        corvane::driveFromScriptForTests(app, window);
        tellWhenMediaInfoFails(window, dialogs);
        window.startUp();
        new MediaInfoPreload(window);
        const QStringList files = arguments.positionalArguments();
        if (!files.isEmpty())
            // Once the event loop runs: a file of several audio tracks opens its choice
            // window, which needs the window shown and the loop running.
            QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
        code = app.exec();
        // From here on no reading posts to the window, which is about to go.
        corvane::MediaInfoLibrary::shared().setFailureNotice(nullptr);
        // Jobs still running when the event loop ends some other way (a session logout)
        // must not outlive the program.
        jobs.endAll();
    }
    // A reading given up on may still be inside MediaInfo, or in a read the system
    // holds (a share that stopped answering): the program ends without waiting for it,
    // and without the static destructors that thread could still be using.
    if (corvane::unfinishedDetachedWork() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

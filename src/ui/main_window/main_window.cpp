#include "ui/main_window/main_window.h"

#include "config/config_store.h"
#include "platform/included_tools.h"
#include "platform/job_registry.h"
#include "platform/working_folder.h"
#include "ui/about/about_window.h"
#include "ui/command_viewer/command_viewer.h"
#include "ui/common/config_save_report.h"
#include "ui/common/dialogs.h"
#include "ui/common/theme.h"
#include "ui/job/job_launcher.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/tool_locator.h"
#include "ui/quarlen/quarlen_launcher.h"
#include "util/paths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Corvane v1.11");
const QSize kWindowSize(605, 800);

const QString kExitQuestion = QStringLiteral(
    "Are you sure you want to exit the program?\n\n     Note: This will end all current tasks!");
const QString kResetQuestion = QStringLiteral("Are you sure you want to reset the config.ini file settings?");

using Entries = QList<QPair<QString, QString>>; // menu text, stored value

void checkMatching(QActionGroup* group, const QString& value) {
    // A stored value outside the listed ones stays as it is and checks no entry.
    for (QAction* action : group->actions())
        action->setChecked(action->data().toString() == value);
}

} // namespace

MainWindow::MainWindow(Services& services, QWidget* parent) : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("mp4_root"));
    setAccessibleName(kTitle);
}

MainWindow::~MainWindow() = default;

void MainWindow::startUp() {
    setWindowTitle(kTitle);
    QPixmap iconImage;
    const QString iconPath = workingFolder().iconFile();
    if (QFileInfo(iconPath).isFile() && iconImage.load(iconPath)) {
        // Every window opened later takes it as well.
        QApplication::setWindowIcon(QIcon(iconImage));
        setWindowIcon(QIcon(iconImage));
    }
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(theme::kWindowBackground));
    setPalette(background);
    setAutoFillBackground(true);
    resize(kWindowSize);
    centre();

    makeDpiAware();
    loadConfiguration();
    buildMenus();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTheme(*app);

    mp4box_ = locateTool(Tool::Mp4box, services_.config, services_.dialogs, services_.browser, this);
    mkvextract_ = locateTool(Tool::Mkvextract, services_.config, services_.dialogs, services_.browser, this);

    panel_ = new MainPanel(
        services_, [this] { return mp4box_; }, this);
    setCentralWidget(panel_);
    commandViewer_ = new CommandViewer(*this, this);
    jobLauncher_ = new JobLauncher(services_, *this, autoCloseWindow_, this);
    connect(panel_, &MainPanel::viewCommandRequested, commandViewer_, &CommandViewer::viewCommand);
    connect(panel_, &MainPanel::startJobRequested, jobLauncher_, &JobLauncher::checkForExistingOutput);
    // The window never cuts off the panel's controls: where they need more room than
    // 605 by 800 (large fonts), the window grows and is centred again.
    const QSize needed = kWindowSize.expandedTo(minimumSizeHint());
    if (needed != size()) {
        resize(needed);
        centre();
    }

    show();
}

void MainWindow::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPosition(screen->size(), size()));
}

void MainWindow::loadConfiguration() {
    const bool written = services_.config.loadAndComplete();
    // A damaged file is told before anything else; the program goes on with what
    // could be read and the defaults.
    if (const auto problem = services_.config.problem())
        services_.dialogs.error(this, QStringLiteral("Error"), problem->describe());
    if (!written)
        services_.dialogs.information(this, QStringLiteral("Error"), configWriteFailedText(services_.config));
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setAccessibleName(QStringLiteral("Main menu"));

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->setAccessibleName(QStringLiteral("File"));
    connect(file->addAction(QStringLiteral("Clear Inputs")), &QAction::triggered, this,
            &MainWindow::clearInputs);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &MainWindow::exitFunction);

    QMenu* options = bar->addMenu(QStringLiteral("Options"));
    options->setAccessibleName(QStringLiteral("Options"));
    buildOptionsMenu(options);

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->setAccessibleName(QStringLiteral("Tools"));
    quarlen_ = new QuarlenLauncher(services_, this, this);
    connect(tools->addAction(QStringLiteral("Quarlen")), &QAction::triggered, quarlen_,
            &QuarlenLauncher::launch);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setAccessibleName(QStringLiteral("Help"));
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this,
            [this] { openAboutWindow(this); });
}

void MainWindow::buildOptionsMenu(QMenu* options) {
    // Each setting takes its default when empty and is saved back at once.
    const ConfigStore::MenuSettings settings = services_.config.initialiseMenuSettings();
    shellOptions_ = settings.shellOptions;
    resetGuiOnStart_ = settings.resetGuiOnStart;
    autoCloseWindow_.setValue(settings.autoCloseWindow);

    shellGroup_ = addRadioCascade(options, QStringLiteral("Shell Options"),
                                  {{QStringLiteral("Progress Bars"), QStringLiteral("Default")},
                                   {QStringLiteral("CMD Shell (Debug)"), QStringLiteral("Debug")}},
                                  shellOptions_);
    connect(shellGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        shellOptions_ = action->data().toString();
        reportConfigSave(services_.config.saveShellOption(shellOptions_), services_.config, services_.dialogs,
                         this);
    });

    const Entries onOff{{QStringLiteral("On"), QStringLiteral("on")},
                        {QStringLiteral("Off"), QStringLiteral("off")}};
    autoCloseGroup_ = addRadioCascade(options, QStringLiteral("Auto-Close Progress Window On Completion"),
                                      onOff, autoCloseWindow_.value());
    connect(autoCloseGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        autoCloseWindow_.setValue(value); // every open progress window follows
        reportConfigSave(services_.config.saveAutoClose(value), services_.config, services_.dialogs, this);
    });
    // The progress windows' "Automatically Close" check buttons write the same setting
    // (and store it themselves); the menu shows what they chose.
    connect(&autoCloseWindow_, &SharedSetting::changed, this, &MainWindow::applyAutoCloseToMenu);

    resetGuiGroup_ = addRadioCascade(options, QStringLiteral("Reset GUI When Start Job Is Selected"), onOff,
                                     resetGuiOnStart_);
    connect(resetGuiGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        resetGuiOnStart_ = action->data().toString();
        reportConfigSave(services_.config.saveResetOnJob(resetGuiOnStart_), services_.config,
                         services_.dialogs, this);
    });

    options->addSeparator();
    connect(options->addAction(QStringLiteral("Set path to MP4Box")), &QAction::triggered, this,
            &MainWindow::setMp4boxPath);
    connect(options->addAction(QStringLiteral("Set path to mkvextract")), &QAction::triggered, this,
            &MainWindow::setMkvextractPath);
    options->addSeparator();
    connect(options->addAction(QStringLiteral("Reset Configuration File")), &QAction::triggered, this,
            &MainWindow::resetConfig);
}

QActionGroup* MainWindow::addRadioCascade(QMenu* parent, const QString& title, const Entries& entries,
                                          const QString& current) {
    QMenu* cascade = parent->addMenu(title);
    cascade->setAccessibleName(title);
    auto* group = new QActionGroup(cascade);
    // Exclusive: choosing the chosen entry again keeps it chosen (and saves again).
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const auto& [text, value] : entries) {
        QAction* action = cascade->addAction(text);
        action->setCheckable(true);
        action->setData(value);
        group->addAction(action);
    }
    checkMatching(group, current);
    return group;
}

void MainWindow::applyAutoCloseToMenu(const QString& value) {
    if (autoCloseGroup_)
        checkMatching(autoCloseGroup_, value);
}

QString MainWindow::chooseToolFile(Tool tool) {
    const QString fileName = tool == Tool::Mp4box ? mp4boxFileName() : mkvextractFileName();
    const QString filterName = tool == Tool::Mp4box ? QStringLiteral("MP4Box") : QStringLiteral("mkvextract");
    return services_.dialogs.openFile(
        this, QStringLiteral("Select Location to \"%1\"").arg(toolDisplayName(tool)), QStringLiteral("/"),
        QStringLiteral("%1 (%2)").arg(filterName, fileName));
}

void MainWindow::setMp4boxPath() {
    const QString chosen = chooseToolFile(Tool::Mp4box);
    if (chosen.isEmpty())
        return;
    // Used from now on even when it cannot be stored (a failed write, a lone "%").
    mp4box_ = quotedPath(chosen);
    reportConfigSave(services_.config.saveMp4boxPath(mp4box_), services_.config, services_.dialogs, this);
}

void MainWindow::setMkvextractPath() {
    const QString chosen = chooseToolFile(Tool::Mkvextract);
    if (chosen.isEmpty())
        return;
    // The chapter extraction window reads this path from the file; a refused value
    // never reaches the store, a failed write does with the next one that succeeds.
    const QString toolPath = quotedPath(chosen);
    const SaveResult saved = services_.config.saveMkvextractPath(toolPath);
    reportConfigSave(saved, services_.config, services_.dialogs, this);
    if (saved != SaveResult::Refused)
        mkvextract_ = toolPath;
}

void MainWindow::exitFunction() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ending_) {
        if (!services_.dialogs.askYesNo(this, QStringLiteral("Prompt"), kExitQuestion)) {
            event->ignore();
            return;
        }
        ending_ = true;
        endAllJobs();
    }
    event->accept();
    QMainWindow::closeEvent(event);
    emit programEnded();
}

void MainWindow::resetConfig() {
    if (!services_.dialogs.askYesNo(this, QStringLiteral("Warning"), kResetQuestion))
        return;
    if (services_.config.reset())
        services_.dialogs.information(this, QStringLiteral("Prompt"),
                                      QStringLiteral("Please restart the program"));
    else
        // The user must not restart believing the file was reset.
        services_.dialogs.information(this, QStringLiteral("Error"), configWriteFailedText(services_.config));
    endProgram();
}

void MainWindow::endProgram() {
    ending_ = true;
    endAllJobs();
    close();
}

void MainWindow::endAllJobs() {
    // Only this program's own jobs: other open instances and their muxes go on. Their
    // progress windows close without asking, so nothing holds the program open.
    if (jobLauncher_)
        jobLauncher_->endAllJobs();
    services_.jobs.endAll();
}

const MuxSetup& MainWindow::muxSetup() const {
    static const MuxSetup kEmpty;
    return panel_ ? panel_->muxSetup() : kEmpty;
}

void MainWindow::chooseOutput() {
    if (panel_)
        panel_->outputButtonCommands();
}

void MainWindow::clearInputs() {
    if (panel_)
        panel_->clearInputs();
}

QAction* MainWindow::menuAction(const QStringList& path) const {
    QList<QAction*> level = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* action : level) {
            if (action->text() == text) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

} // namespace corvane

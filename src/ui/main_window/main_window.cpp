#include "ui/main_window/main_window.h"

#include "config/config_store.h"
#include "mux/drop_intake.h"
#include "mux/input_kinds.h"
#include "platform/desktop_notifier.h"
#include "platform/included_tools.h"
#include "platform/job_registry.h"
#include "platform/working_folder.h"
#include "preset/preset_book.h"
#include "preset/preset_file.h"
#include "queue/job_notice.h"
#include "queue/job_queue.h"
#include "queue/queue_file.h"
#include "queue/season_setup.h"
#include "ui/about/about_window.h"
#include "ui/command_viewer/command_viewer.h"
#include "ui/common/config_save_report.h"
#include "ui/common/dialogs.h"
#include "ui/common/mnemonics.h"
#include "ui/common/theme.h"
#include "ui/common/widget_helpers.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/jobs/jobs_window.h"
#include "ui/jobs/queue_runner.h"
#include "ui/jobs/season_window.h"
#include "ui/main_window/job_end_note.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/tool_locator.h"
#include "ui/presets/presets_window.h"
#include "ui/quarlen/quarlen_launcher.h"
#include "util/detached_work.h"
#include "util/paths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Corvane v1.11");
const QSize kWindowSize(605, 800);
// The window shrinks to this height at least: 200 % on 1080 lines leaves 540.
constexpr int kMinimumHeight = 480;
// Room kept for the window manager's title bar and edges while their size is unknown,
// and how long after showing the window they may still arrive.
const QSize kFrameAllowance(0, 40);
constexpr int kFrameWaitMs = 3000;

// What the window manager's frame adds to the window; until it is known (before the
// window is shown, or a moment after), room for a title bar, so that the bottom (the
// status bar) is not pushed under the screen's edge or a task bar.
QSize frameExtraOf(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.size();
    return extra.height() > 0 ? extra : kFrameAllowance;
}

const QString kExitQuestion = QStringLiteral(
    "Are you sure you want to exit the program?\n\n     Note: This will end all current tasks!");
const QString kResetQuestion = QStringLiteral("Are you sure you want to reset the config.ini file settings?");
const QString kEditSetupQuestion =
    QStringLiteral("Replace the inputs in the main window with the setup of this job?");

using Entries = QList<QPair<QString, QString>>; // menu text, stored value

const QString kAddVideosEntry = QStringLiteral("Add Videos\u2026");

// "Jobs at once" as stored: 1 unless the user chose 2, 3 or 4.
int jobsAtOnce(const ConfigStore& config) {
    bool ok = false;
    const int stored = config.value(config_keys::kJobsAtOnceSection, config_keys::kOptionKey).toInt(&ok);
    return ok && stored >= JobQueue::kMinLimit && stored <= JobQueue::kMaxLimit ? stored
                                                                                : JobQueue::kMinLimit;
}

QString videoFilesFilter() {
    QStringList patterns;
    for (const QString& extension : acceptedExtensions(InputKind::Video))
        patterns << QLatin1Char('*') + extension;
    return QStringLiteral("Videos (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void checkMatching(QActionGroup* group, const QString& value) {
    // A stored value outside the listed ones stays as it is and checks no entry.
    for (QAction* action : group->actions())
        action->setChecked(action->data().toString() == value);
}

} // namespace

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services), ownNotifier_(std::make_unique<DesktopNotifier>()),
      notifier_(*ownNotifier_) {
    setObjectName(QStringLiteral("mp4_root"));
    setAccessibleName(kTitle);
}

MainWindow::MainWindow(Services& services, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent), services_(services), notifier_(notifier) {
    setObjectName(QStringLiteral("mp4_root"));
    setAccessibleName(kTitle);
}

MainWindow::~MainWindow() = default;

void MainWindow::startUp() {
    wantedSize_ = kWindowSize;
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

    // The theme first: widgets made before it are styled twice.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTheme(*app);
    makeDpiAware();
    loadConfiguration();
    buildMenus();

    // The presets beside config.ini; a damaged file is set aside and told, and the
    // program goes on without it.
    presets_ = std::make_unique<PresetBook>(preset_file::pathBeside(services_.config.filePath()));
    if (const std::optional<QString> problem = presets_->load())
        services_.dialogs.error(this, QStringLiteral("Presets"), *problem);

    mp4box_ = locateTool(Tool::Mp4box, services_.config, services_.dialogs, services_.browser, this);
    mkvextract_ = locateTool(Tool::Mkvextract, services_.config, services_.dialogs, services_.browser, this);

    // The panel scrolls inside the window, so the window fits any screen (a 200 % scale
    // on 1080 lines leaves 540) and still reaches every control. It is made in its place
    // there: a panel moved in after it was made would be styled again, control by control.
    auto* scroll = new QScrollArea(this);
    panel_ = new MainPanel(
        services_, [this] { return mp4box_; }, scroll->viewport());
    scroll->setObjectName(QStringLiteral("main_scroll_area"));
    scroll->setAccessibleName(kTitle);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel_);
    // The area scrolls to whichever control has the keyboard; it is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(scroll);
    panel_->setLettersTaken(mnemonics::menuBarLetters(menuBar()));
    commandViewer_ = new CommandViewer(*this, this);
    connect(panel_, &MainPanel::viewCommandRequested, commandViewer_, &CommandViewer::viewCommand);
    queueRunner_ = new QueueRunner(
        services_, autoCloseWindow_, notifier_, [this] { return mp4box_; }, this,
        queue_file::pathBeside(services_.config.filePath()), this);
    queueRunner_->queue().setLimit(jobsAtOnce(services_.config));
    queueRunner_->setEditSetup([this](const MuxSetup& setup) { editSetup(setup); });
    jobLauncher_ = new JobLauncher(services_, *this, *queueRunner_, this);
    connect(panel_, &MainPanel::startJobRequested, jobLauncher_, &JobLauncher::start);
    panel_->setChaptersInUse(
        [runner = QPointer<QueueRunner>(queueRunner_)](const QString& file, bool afterThisSession) {
            return runner && runner->queue().chapterInputsInUse(afterThisSession).contains(file);
        });
    panel_->setProgramOutputs([this] { return programOutputs(); });
    connect(&queueRunner_->queue(), &JobQueue::jobChanged, panel_, &MainPanel::jobsChanged);
    connect(&queueRunner_->queue(), &JobQueue::listChanged, panel_, &MainPanel::jobsChanged);
    connect(queueRunner_, &QueueRunner::jobEnded, this, &MainWindow::showJobEnd);
    connect(panel_, &MainPanel::addToQueueRequested, jobLauncher_, &JobLauncher::addToQueue);
    connect(panel_, &MainPanel::videosDropped, this, &MainWindow::addVideos);
    setMinimumHeight(std::min(minimumSizeHint().height(), kMinimumHeight));
    // Where the panel needs more room than 605 by 800 (large fonts), the window grows,
    // as far as the screen allows; the panel scrolls beyond that.
    wantedSize_ = kWindowSize.expandedTo(panel_->minimumSizeHint());
    resize(wantedSize_);
    centre();

    show();
    // The window manager's frame is known once the window is shown, or a moment later
    // (the window is moved into its frame then); a window without one stops waiting.
    keepOnScreen();
    awaitingFrame_ = frameGeometry().size() == size();
    QTimer::singleShot(kFrameWaitMs, this, [this] { awaitingFrame_ = false; });
    panel_->focusFirstControl();
    // The jobs a former session left waiting, once the window is there to ask over.
    queueRunner_->offerSavedQueue(this);
    // Chapters those jobs imported into the program's folder go once they are done.
    std::vector<MuxSetup> restored;
    for (const Job& job : queueRunner_->queue().jobs())
        restored.push_back(job.setup);
    panel_->keepChaptersForJobs(chapterFilesIn(restored, workingFolder().chaptersFolder()));
    panel_->jobsChanged(); // a job that ended at once needs them no more
}

void MainWindow::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize frameExtra = frameExtraOf(*this);
        resize((available.size() - frameExtra).boundedTo(size()).expandedTo(minimumSize()));
        move(available.topLeft() + centredPosition(available.size(), size() + frameExtra));
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (awaitingFrame_ && frameGeometry().size() != size()) {
        awaitingFrame_ = false;
        QTimer::singleShot(0, this, &MainWindow::keepOnScreen);
    }
}

void MainWindow::keepOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frameExtra = frameExtraOf(*this);
    // The size wanted, as far as the screen allows, down to the window's minimum: a
    // window made smaller while its frame was unknown takes the room the frame left.
    const QSize fitting = (available.size() - frameExtra).boundedTo(wantedSize_).expandedTo(minimumSize());
    if (fitting != size())
        resize(fitting);
    const QRect frame(frameGeometry().topLeft(), size() + frameExtra);
    // Title bar and edges on the screen: moved in from whichever side it sticks out.
    QPoint topLeft = frame.topLeft();
    topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - frame.width())));
    topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        move(topLeft);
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

    QMenu* file = bar->addMenu(widget_helpers::withMnemonic(QStringLiteral("File")));
    file->setAccessibleName(QStringLiteral("File"));
    connect(file->addAction(widget_helpers::withMnemonic(kAddVideosEntry)), &QAction::triggered, this,
            &MainWindow::chooseVideosToAdd);
    connect(file->addAction(widget_helpers::withMnemonic(QStringLiteral("Clear Inputs"))),
            &QAction::triggered, this, &MainWindow::clearInputs);
    file->addSeparator();
    QAction* exit = file->addAction(widget_helpers::withMnemonic(QStringLiteral("Exit")));
    // Ctrl+Q asks the same question as the entry and the window's close button.
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)); // the same on every system
    connect(exit, &QAction::triggered, this, &MainWindow::requestExit);

    QMenu* options = bar->addMenu(widget_helpers::withMnemonic(QStringLiteral("Options")));
    options->setAccessibleName(QStringLiteral("Options"));
    buildOptionsMenu(options);

    QMenu* tools = bar->addMenu(widget_helpers::withMnemonic(QStringLiteral("Tools")));
    tools->setAccessibleName(QStringLiteral("Tools"));
    quarlen_ = new QuarlenLauncher(services_, this, this);
    connect(tools->addAction(widget_helpers::withMnemonic(QStringLiteral("Quarlen"))), &QAction::triggered,
            quarlen_, &QuarlenLauncher::launch);
    connect(tools->addAction(widget_helpers::withMnemonic(QStringLiteral("Jobs"))), &QAction::triggered, this,
            &MainWindow::openJobsWindow);
    connect(tools->addAction(widget_helpers::withMnemonic(QStringLiteral("Presets"))), &QAction::triggered,
            this, &MainWindow::openPresetsWindow);

    QMenu* help = bar->addMenu(widget_helpers::withMnemonic(QStringLiteral("Help")));
    help->setAccessibleName(QStringLiteral("Help"));
    QAction* about = help->addAction(widget_helpers::withMnemonic(QStringLiteral("About")));
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, [this] { openAboutWindow(this); });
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

    buildJobsMenuEntries(options);

    options->addSeparator();
    connect(options->addAction(widget_helpers::withMnemonic(QStringLiteral("Set path to MP4Box"))),
            &QAction::triggered, this, &MainWindow::setMp4boxPath);
    connect(options->addAction(widget_helpers::withMnemonic(QStringLiteral("Set path to mkvextract"))),
            &QAction::triggered, this, &MainWindow::setMkvextractPath);
    options->addSeparator();
    connect(options->addAction(widget_helpers::withMnemonic(QStringLiteral("Reset Configuration File"))),
            &QAction::triggered, this, &MainWindow::resetConfig);
}

void MainWindow::buildJobsMenuEntries(QMenu* options) {
    Entries counts;
    for (int n = JobQueue::kMinLimit; n <= JobQueue::kMaxLimit; ++n)
        counts.append({QString::number(n), QString::number(n)});
    jobsAtOnceGroup_ = addRadioCascade(options, QStringLiteral("Jobs at once"), counts,
                                       QString::number(jobsAtOnce(services_.config)));
    connect(jobsAtOnceGroup_, &QActionGroup::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        if (queueRunner_)
            queueRunner_->queue().setLimit(value.toInt());
        reportConfigSave(
            services_.config.save(config_keys::kJobsAtOnceSection, config_keys::kOptionKey, value),
            services_.config, services_.dialogs, this);
    });
}

QActionGroup* MainWindow::addRadioCascade(QMenu* parent, const QString& title, const Entries& entries,
                                          const QString& current) {
    QMenu* cascade = parent->addMenu(widget_helpers::withMnemonic(title));
    cascade->setAccessibleName(title);
    auto* group = new QActionGroup(cascade);
    // Exclusive: choosing the chosen entry again keeps it chosen (and saves again).
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const auto& [text, value] : entries) {
        QAction* action = cascade->addAction(widget_helpers::withMnemonic(text));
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

void MainWindow::requestExit() {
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
    // progress windows close without asking, so nothing holds the program open. The
    // queue goes first, so that no waiting job starts while the others end; the
    // waiting ones stay in its file for the next start.
    if (queueRunner_)
        queueRunner_->endWithProgram();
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
        panel_->chooseOutput();
}

void MainWindow::clearInputs() {
    if (panel_)
        panel_->clearInputs();
}

JobsWindow* MainWindow::openJobsWindow() {
    if (!jobsWindow_) {
        jobsWindow_ = new JobsWindow(
            services_, *queueRunner_, [this](const MuxSetup& setup) { editSetup(setup); }, this);
    }
    jobsWindow_->show();
    jobsWindow_->raise();
    jobsWindow_->activateWindow();
    return jobsWindow_;
}

JobsWindow* MainWindow::jobsWindow() const {
    return jobsWindow_;
}

SeasonWindow* MainWindow::seasonWindow() const {
    return seasonWindow_;
}

PresetsWindow* MainWindow::openPresetsWindow() {
    if (!presetsWindow_)
        presetsWindow_ = new PresetsWindow(
            services_, *presets_, [this] { return muxSetup(); },
            [this](const MuxSetup& setup) {
                if (panel_)
                    panel_->showSetup(setup);
            },
            this);
    presetsWindow_->show();
    presetsWindow_->raise();
    presetsWindow_->activateWindow();
    return presetsWindow_;
}

void MainWindow::chooseVideosToAdd() {
    const QStringList paths =
        services_.dialogs.openFiles(this, QStringLiteral("Add Videos"), QString(), videoFilesFilter());
    if (!paths.isEmpty())
        addVideos(paths);
}

QStringList MainWindow::programOutputs() const {
    QStringList outputs;
    if (queueRunner_)
        for (const Job& job : queueRunner_->queue().jobs())
            outputs << job.outputPath();
    return outputs;
}

void MainWindow::addVideos(const QStringList& paths) {
    // Telling videos from the rest, looking beside each and reading every file of each
    // episode reads files: off this thread.
    MediaInspector& media = services_.media;
    auto* watcher = new QFutureWatcher<std::vector<SeasonJob>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::vector<SeasonJob> jobs = watcher->result();
        if (jobs.empty()) {
            services_.dialogs.information(
                this, QStringLiteral("Add Videos"),
                QStringLiteral("None of the files is a video this program can mux."));
            return;
        }
        auto* window = new SeasonWindow(jobs, this);
        connect(window, &SeasonWindow::accepted, this, &MainWindow::queueVideos);
        window->show();
        window->raise();
        window->activateWindow();
        seasonWindow_ = window;
    });
    // The preset chosen for Add Videos, copied: the book may change while the jobs form.
    std::optional<Preset> preset;
    if (const Preset* chosen = presets_ ? presets_->find(presets_->seasonPreset()) : nullptr)
        preset = *chosen;
    watcher->setFuture(runDetachedForResult([paths, &media, outputs = programOutputs(), preset] {
        DropReader reader([&media](const QString& path) { return media.inspect(path); });
        std::vector<SeasonJob> jobs;
        for (const VideoSidecars& video : seasonVideos(paths, reader, outputs)) {
            jobs.push_back(seasonJob(video, media));
            libraryReadyEpisode(jobs.back().setup, video.video, preset);
        }
        return jobs;
    }));
}

void MainWindow::queueVideos(const std::vector<SeasonJob>& jobs) {
    const MuxSetup base = muxSetup();
    std::vector<MuxSetup> setups;
    for (const SeasonJob& job : jobs)
        setups.push_back(job.setup);
    const std::optional<QString> question = sharedFilesQuestion(base, setups);
    const bool useBaseFiles =
        question && services_.dialogs.askYesNoFocusNo(this, QStringLiteral("Add Videos"), *question);
    QStringList notes;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (useBaseFiles && hasNoTracksOfItsOwn(setups[i]))
            takeBaseFiles(setups[i], base);
        queueRunner_->enqueue(setups[i]);
        notes += jobs[i].notes;
    }
    if (!notes.isEmpty())
        services_.dialogs.information(this, QStringLiteral("Add Videos"), notes.join(QLatin1Char('\n')));
    emit videosQueued();
}

void MainWindow::openFiles(const QStringList& paths) {
    if (!panel_)
        return;
    QStringList absolute;
    for (const QString& path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    panel_->takeDroppedFiles(absolute);
}

void MainWindow::editSetup(const MuxSetup& setup) {
    if (!panel_)
        return;
    if (panel_->muxSetup().hasInputs() &&
        !services_.dialogs.askYesNo(this, QStringLiteral("Edit Setup"), kEditSetupQuestion))
        return;
    panel_->showSetup(setup);
    raise();
    activateWindow();
}

void MainWindow::showJobEnd(int id) {
    // Whatever the settings: with auto-close and reset on, this is all that is left of
    // the job in sight.
    if (const Job* job = queueRunner_->queue().job(id))
        panel_->jobEndNote()->showEnd(jobEndWord(job->state, job->outputPath(), job->cause),
                                      job->outputPath());
}

QAction* MainWindow::menuAction(const QStringList& path) const {
    QList<QAction*> level = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* action : level) {
            if (widget_helpers::withoutMnemonic(action->text()) == text) {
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

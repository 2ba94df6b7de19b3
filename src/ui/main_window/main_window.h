#pragma once

#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCloseEvent;
class QMenu;

namespace corvane {

class CommandViewer;
class JobLauncher;
class JobsWindow;
class Notifier;
class QueueRunner;
class SeasonWindow;
struct SeasonJob;
class MainPanel;
class PresetBook;
class PresetsWindow;
class QuarlenLauncher;
enum class Tool;

// The main window `mp4_root`: menus, tool paths, settings, exit and reset. Everything
// below the menu bar is the MainPanel.
class MainWindow : public QMainWindow, public JobHost {
    Q_OBJECT
  public:
    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    // Jobs that end out of sight are told through the notifier (desktop notifications
    // on the session bus with the first form).
    MainWindow(Services& services, Notifier& notifier, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the window in its start-up order: title, icon, geometry, configuration,
    // menus, theme, tool paths, then the panel. Shows the window at its end.
    void startUp();

    // JobHost
    QWidget* hostWindow() override { return this; }
    const MuxSetup& muxSetup() const override;
    QString mp4boxPath() const override { return mp4box_; }
    QString shellOption() const override { return shellOptions_; }
    void chooseOutput() override;
    void clearInputs() override;
    // Puts a job's setup back into the window, asking first when the window holds inputs.
    void editSetup(const MuxSetup& setup) override;

    // The mkvextract tool path found at start-up or chosen later.
    QString mkvextractPath() const { return mkvextract_; }
    QString autoCloseOption() const { return autoCloseWindow_.value(); }
    QString resetGuiOption() const { return resetGuiOnStart_; }
    // Shared with every progress window.
    SharedSetting& autoCloseWindow() { return autoCloseWindow_; }

    MainPanel* panel() const { return panel_; }
    CommandViewer* commandViewer() const { return commandViewer_; }
    JobLauncher* jobLauncher() const { return jobLauncher_; }
    QuarlenLauncher* quarlenLauncher() const { return quarlen_; }
    QueueRunner* queueRunner() const { return queueRunner_; }
    // Tools > Jobs: the Jobs window, made on first use.
    JobsWindow* openJobsWindow();
    JobsWindow* jobsWindow() const;
    // File > Add Videos... and a drop of several videos: a table of the videos with the
    // files matched beside each, then one queued job per ticked video.
    void addVideos(const QStringList& paths);
    void chooseVideosToAdd();
    // The Add Videos window while it is open (for tests).
    SeasonWindow* seasonWindow() const;
    // Tools > Presets: the Presets window, made on first use.
    PresetsWindow* openPresetsWindow();
    PresetBook* presets() const { return presets_.get(); }

    // File > Exit and the close request: asks, then ends this program's jobs and the
    // program.
    void requestExit();
    // Options > Reset Configuration File.
    void resetConfig();
    // Options > Set path to MP4Box / mkvextract.
    void setMp4boxPath();
    void setMkvextractPath();

    // Files given on the command line: relative paths are taken from the current
    // folder, and the files go to their frames as a drop of them all would.
    void openFiles(const QStringList& paths);

    // A menu entry by its path of texts, e.g. {"Options", "Shell Options", "Progress Bars"}
    // (for tests and the benchmark).
    QAction* menuAction(const QStringList& path) const;

  signals:
    // The videos ticked in the Add Videos window are in the queue.
    void videosQueued();
    // The program is over (exit confirmed or configuration reset): the application
    // quits when this is emitted.
    void programEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The window manager's frame arrives a moment after the window is shown: the
    // window is fitted to the screen again once it is known.
    void moveEvent(QMoveEvent* event) override;

  private:
    void centre();
    // Moves (and if need be shrinks) the shown window so all of it is on its screen.
    void keepOnScreen();
    void loadConfiguration();
    void buildMenus();
    void buildOptionsMenu(QMenu* options);
    QActionGroup* addRadioCascade(QMenu* parent, const QString& title,
                                  const QList<QPair<QString, QString>>& entries, const QString& current);
    void applyAutoCloseToMenu(const QString& value);
    QString chooseToolFile(Tool tool);
    // Ends this program's own jobs and closes the window without asking again.
    void endProgram();
    void endAllJobs();
    void buildJobsMenuEntries(QMenu* options);
    void showJobEnd(int id);
    void queueVideos(const std::vector<SeasonJob>& jobs);
    // The outputs of this session's jobs, which no batch takes as an input.
    QStringList programOutputs() const;

    Services& services_;
    QString mp4box_;
    QString mkvextract_;
    QString shellOptions_;
    QString resetGuiOnStart_;
    SharedSetting autoCloseWindow_;

    QActionGroup* shellGroup_ = nullptr;
    QActionGroup* autoCloseGroup_ = nullptr;
    QActionGroup* resetGuiGroup_ = nullptr;

    MainPanel* panel_ = nullptr;
    CommandViewer* commandViewer_ = nullptr;
    JobLauncher* jobLauncher_ = nullptr;
    QuarlenLauncher* quarlen_ = nullptr;
    std::unique_ptr<Notifier> ownNotifier_;
    Notifier& notifier_;
    QueueRunner* queueRunner_ = nullptr;
    QPointer<JobsWindow> jobsWindow_;
    QPointer<SeasonWindow> seasonWindow_;
    std::unique_ptr<PresetBook> presets_;
    QPointer<PresetsWindow> presetsWindow_;
    QActionGroup* jobsAtOnceGroup_ = nullptr;
    bool ending_ = false;
    bool awaitingFrame_ = false; // shown, and the window manager's frame not known yet
    QSize wantedSize_;           // the window's size where the screen has room for it
};

} // namespace corvane

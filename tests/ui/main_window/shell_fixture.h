#pragma once

// A working folder with the program's run-time files and a main window started in it,
// with real services except the message boxes (scripted) and the browser (recorded).

#include "config/config_store.h"
#include "media/media_report.h"
#include "platform/browser.h"
#include "platform/included_tools.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "platform/working_folder.h"
#include "support/detached_work_wait.h"
#include "support/test_env.h"
#include "support/widgets/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui/common/services.h"
#include "ui/main_window/main_panel.h"
#include "ui/main_window/main_window.h"
#include "ui/track_choice/track_choice_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::testing {

// Records every page it is asked to open and how many message boxes had been shown by
// then, so a test can tell a page opened after its box.
class RecordingBrowser : public BrowserOpener {
  public:
    explicit RecordingBrowser(const ScriptedDialogs& dialogs) : dialogs_(dialogs) {}
    void open(const QUrl& url) override { opened.push_back({url, int(dialogs_.calls.size())}); }
    struct Opened {
        QUrl url;
        int boxesBefore;
    };
    std::vector<Opened> opened;

  private:
    const ScriptedDialogs& dialogs_;
};

// The values of the six settings, in the order the program creates them.
struct ConfigValues {
    QString mp4box;
    QString mkvextract;
    QString debug;
    QString autoClose;
    QString resetOnStart;
    QString autoChapter = QStringLiteral("on");
};

// The file the program writes for these values when it created every section itself.
inline QByteArray configText(const ConfigValues& v) {
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("[mp4box_path]\npath = "), v.mp4box},
        {QStringLiteral("[mkvextract_path]\npath = "), v.mkvextract},
        {QStringLiteral("[debug_option]\noption = "), v.debug},
        {QStringLiteral("[auto_close_progress_window]\noption = "), v.autoClose},
        {QStringLiteral("[reset_program_on_start_job]\noption = "), v.resetOnStart},
        {QStringLiteral("[auto_chapter_import]\noption = "), v.autoChapter}};
    QString out;
    for (const auto& [head, value] : rows)
        out += head + value + QStringLiteral("\n\n");
    return out.toUtf8();
}

// Waits, the event loop running, until the window has read the inputs just given and
// the files of a drop no longer wait for one another (a track choice the user must
// answer ends the wait too).
inline void waitForInputs(MainWindow* window) {
    const auto busy = [window] {
        MainPanel* panel = window ? window->panel() : nullptr;
        if (!panel)
            return false;
        if (panel->inputsBusy())
            return true;
        const auto* choice = window->findChild<TrackChoiceWindow*>();
        return panel->dropPending() && !(choice && choice->isVisible());
    };
    for (int waited = 0; busy() && waited < 60000; waited += 5)
        QTest::qWait(5);
    ASSERT_FALSE(busy()) << "an input is still being read after 60 s";
}

class ShellTest : public ::testing::Test {
  public:
    // The window leaves its readings to end on their own; they read through `media`.
    ~ShellTest() override {
        window.reset();
        EXPECT_TRUE(waitForDetachedWork());
    }

    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        oldPath_ = qgetenv("PATH");
        ASSERT_TRUE(work_.enter());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("Runtime/Images")));
        ASSERT_TRUE(QFile::copy(sourceDir() + QStringLiteral("/assets/corvane.png"),
                                QStringLiteral("Runtime/Images/corvane.png")));
        // No tool of the system's PATH unless a test puts one there.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("empty_bin")));
        setPath(QDir(work_.path()).filePath(QStringLiteral("empty_bin")));
        QApplication::setWindowIcon(QIcon());
    }

    void TearDown() override {
        window.reset();
        config.reset();
        work_.leave();
        qputenv("PATH", oldPath_);
        // A test that played an installed program leaves the build-folder layout behind.
        useWorkingFolder(WorkingFolder{});
    }

    // Plays an installed program: the tools are looked for under <work>/lib/Apps.
    void playInstalled() { useWorkingFolder(WorkingFolder{QString(), absolute(QStringLiteral("lib"))}); }

    static void setPath(const QString& folders) { qputenv("PATH", folders.toLocal8Bit()); }

    static QString systemMkvextract() {
        return QStandardPaths::findExecutable(QStringLiteral("mkvextract"),
                                              {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
    }

    // Puts the built muxer at `path` (relative to the working folder).
    static void placeMp4box(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(builtMp4box(), path)) << path.toStdString();
    }
    static void placeMkvextract(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::link(systemMkvextract(), path)) << path.toStdString();
    }
    static void includeBoth() {
        placeMp4box(includedMp4boxPath());
        placeMkvextract(includedMkvextractPath());
    }

    // Puts a folder of the working folder first and alone on the PATH.
    static void usePathFolder(const QString& relative) {
        setPath(QDir::current().absoluteFilePath(relative));
    }

    static void writeText(const QByteArray& text) {
        QFile file(kDefaultConfigPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray configBytes() {
        QFile file(kDefaultConfigPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString absolute(const QString& relative) const { return QDir(work_.path()).filePath(relative); }

    // Builds the services and the window and runs its start-up.
    MainWindow& startWindow() {
        config = std::make_unique<ConfigStore>(kDefaultConfigPath);
        services = std::make_unique<Services>(Services{*config, media, dialogs, tools, browser, jobs});
        window = std::make_unique<MainWindow>(*services);
        QObject::connect(window.get(), &MainWindow::programEnded, [this] { ++programEnded; });
        window->startUp();
        return *window;
    }

    // Triggers a menu entry given by its texts.
    void trigger(const QStringList& path) {
        QAction* action = window->menuAction(path);
        ASSERT_NE(action, nullptr) << path.join(" > ").toStdString();
        action->trigger();
    }

    ScriptedDialogs dialogs;
    RecordingBrowser browser{dialogs};
    MediaInfoInspector media;
    ProcessToolRunner tools;
    JobRegistry jobs;
    std::unique_ptr<ConfigStore> config;
    std::unique_ptr<Services> services;
    std::unique_ptr<MainWindow> window;
    int programEnded = 0;

  protected:
    TemporaryWorkingFolder work_;
    QByteArray oldPath_;
};

} // namespace corvane::testing

#pragma once

#include "config/config_store.h"
#include "media/inspection_slot.h"
#include "media/media_report.h"
#include "mux/mux_command.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "support/detached_work_wait.h"
#include "support/test_env.h"
#include "support/widgets/no_browser.h"
#include "support/widgets/scripted_dialogs.h"
#include "ui/common/services.h"
#include "ui/main_window/frames/video_frame.h"
#include "ui/main_window/main_panel.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/paths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace corvane::testing {

// A tool runner that records the calls and hands them on to the real one (or fails them).
class RecordingToolRunner : public ToolRunner {
  public:
    struct Call {
        QString program;
        QStringList arguments;
    };
    std::vector<Call> calls;
    bool failAll = false;
    ToolResult run(const QString& program, const QStringList& arguments) override {
        calls.push_back({program, arguments});
        if (failAll) {
            ToolResult failed;
            failed.started = true;
            failed.exitCode = 1;
            return failed;
        }
        return real.run(program, arguments);
    }

  private:
    ProcessToolRunner real;
};

// Real MediaInfo, except for the files given a report of the test's own (values that
// the generated media cannot carry, such as a language MediaInfo reports as "und").
// A file named in `held` is read as slowly as a huge or crafted file would be: its
// reading waits until the test sets `release` or the reading is cancelled.
class MediaInfoWithCannedReports : public MediaInspector {
  public:
    QHash<QString, MediaReport> canned;
    MediaInfoInspector real;
    QStringList held;
    std::atomic<bool> release{false};
    std::optional<MediaReport> inspect(const QString& path) const override {
        while (held.contains(path) && !release)
            QThread::msleep(2);
        if (canned.contains(path))
            return canned.value(path);
        return real.inspect(path);
    }
    std::optional<MediaReport> inspectCancellable(const QString& path,
                                                  const std::atomic<bool>& cancelled) const override {
        if (held.contains(path)) {
            while (!release && !cancelled)
                QThread::msleep(2);
            if (cancelled)
                return std::nullopt;
        }
        if (canned.contains(path))
            return canned.value(path);
        return real.inspectCancellable(path, cancelled);
    }
    // The real report of a file, changed by the test and then served for it.
    template <class Change> void cannedFrom(const QString& path, Change change) {
        MediaReport report = *real.inspect(path);
        change(report);
        canned.insert(path, report);
    }
};

// A main panel in a shown top-level window, with real MediaInfo, the real included
// muxer behind the tool runner, a settings file in a temporary folder and scripted dialogs.
class FramesTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    ConfigStore config{dir.filePath(QStringLiteral("config.ini"))};
    MediaInfoWithCannedReports media;
    ScriptedDialogs dialogs;
    RecordingToolRunner tools;
    NoBrowser browser;
    JobRegistry jobs;
    Services services{config, media, dialogs, tools, browser, jobs};
    std::unique_ptr<QWidget> window;
    MainPanel* panel = nullptr;

    // The panel leaves its readings to end on their own; they read through `media`.
    ~FramesTest() override {
        window.reset();
        EXPECT_TRUE(waitForDetachedWork());
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        config.loadAndComplete();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new MainPanel(
            services, [] { return quotedPath(builtMp4box()); }, window.get());
        layout->addWidget(panel);
        window->resize(605, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

  public:
    template <class T = QWidget> T* control(const char* name) const {
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* entryName) const { return control<QLineEdit>(entryName)->text(); }
    QString comboText(const char* name) const { return control<QComboBox>(name)->currentText(); }
    bool enabled(const char* name) const { return control(name)->isEnabled(); }
    // The "-add" values of the command formed from the setup as it stands.
    QStringList addedValues() const {
        const MuxCommand command = MuxCommand::form(quotedPath(builtMp4box()), panel->muxSetup());
        EXPECT_TRUE(command.ok());
        QStringList values;
        for (int i = 0; i + 1 < command.arguments.size(); ++i)
            if (command.arguments[i] == QLatin1String("-add"))
                values << command.arguments[i + 1];
        return values;
    }

  protected:
    // A copy of a generated media file in the temporary folder, under a name of the test's choosing.
    QString copyOfMedia(const QString& mediaName, const QString& newName) const {
        const QString target = dir.filePath(newName);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(testMedia(mediaName), target)) << mediaName.toStdString();
        return target;
    }

    // True while an input of the panel is being read or its chapters imported, or
    // files of a drop wait for an earlier one that needs no answer from the user.
    bool inputsBusy() const {
        if (panel->inputsBusy())
            return true;
        for (const InspectionSlot* slot : panel->findChildren<InspectionSlot*>())
            if (slot->busy())
                return true;
        const auto* choice = window ? window->findChild<TrackChoiceWindow*>() : nullptr;
        return panel->dropPending() && !(choice && choice->isVisible());
    }
    // Lets the workers finish what a file choice started, the event loop running.
    void waitForInputs() {
        for (int waited = 0; inputsBusy() && waited < 60000; waited += 5)
            QTest::qWait(5);
        ASSERT_FALSE(inputsBusy()) << "an input is still being read after 60 s";
    }

    // Opens a file through a frame's "Open File" button and the scripted dialog, and
    // waits until it has been read.
    void openThrough(const char* buttonName, const QString& path) {
        dialogs.openAnswers.push_back(path);
        QPushButton* button = control<QPushButton>(buttonName);
        ASSERT_TRUE(button->isEnabled()) << buttonName;
        button->click();
        waitForInputs();
    }
};

} // namespace corvane::testing

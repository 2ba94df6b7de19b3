#pragma once

#include "config/config_store.h"
#include "media/media_report.h"
#include "mux/mux_setup.h"
#include "platform/desktop_notifier.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "support/test_env.h"
#include "support/widgets/no_browser.h"
#include "support/widgets/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"
#include "ui/jobs/queue_runner.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace corvane::testing {

// The main window as the job runner and the command viewer see it.
struct TestHost : JobHost {
    MuxSetup setup;
    QString tool;
    QString shell = QStringLiteral("Default");
    int chooseOutputCalls = 0;
    int clearInputsCalls = 0;
    std::vector<MuxSetup> editedSetups;

    QWidget* hostWindow() override { return nullptr; }
    const MuxSetup& muxSetup() const override { return setup; }
    QString mp4boxPath() const override { return tool; }
    QString shellOption() const override { return shell; }
    void chooseOutput() override { ++chooseOutputCalls; }
    void clearInputs() override {
        ++clearInputsCalls;
        setup = MuxSetup{};
    }
    void editSetup(const MuxSetup& edited) override {
        editedSetups.push_back(edited);
        setup = edited;
    }
};

// Keeps every notification it is given.
struct RecordingNotifier : Notifier {
    QStringList summaries;
    QStringList bodies;
    void notify(const QString& summary, const QString& body) override {
        summaries << summary;
        bodies << body;
    }
};

struct NoTools : ToolRunner {
    ToolResult run(const QString&, const QStringList&) override { return {}; }
};

// A working folder with copies of the test media, a configuration file, the services a
// window is built with, and the runner every job goes through (its queue file in the
// working folder's Runtime/).
class JobFixture : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dir.enter();
        QDir().mkpath(QStringLiteral("Runtime"));
        config = std::make_unique<ConfigStore>(dir.filePath(QStringLiteral("Runtime/config.ini")));
        config->loadAndComplete();
        setOption(config_keys::kAutoCloseSection, QStringLiteral("off"));
        setOption(config_keys::kResetOnStartSection, QStringLiteral("off"));
        services = std::make_unique<Services>(Services{*config, inspector, dialogs, tools, browser, jobs});
        host.tool = QLatin1Char('"') + builtMp4box() + QLatin1Char('"');
        makeRunner();
    }
    void TearDown() override {
        runner.reset(); // ends whatever still runs
        dir.leave();
    }
    virtual void makeRunner() {
        runner.reset();
        runner = std::make_unique<QueueRunner>(
            *services, autoClose, notifier, [this] { return host.tool; }, nullptr, queueFile());
        runner->setEditSetup([this](const MuxSetup& setup) { host.editSetup(setup); });
    }
    QString queueFile() const { return dir.filePath(QStringLiteral("Runtime/queue.json")); }

    void setOption(const QString& section, const QString& value) {
        config->save(section, config_keys::kOptionKey, value);
    }

    // Copies a generated media file into the working folder.
    QString media(const QString& name) {
        const QString copy = dir.filePath(name);
        if (!QFile::exists(copy)) {
            EXPECT_TRUE(QFile::copy(testMedia(name), copy)) << name.toStdString();
        }
        return copy;
    }

    // The video input as the Video frame leaves it: path, frame rate, default output.
    void useVideo(const QString& name, const QString& fps = QStringLiteral("23.976")) {
        const QString path = media(name);
        host.setup.videoInput = path;
        host.setup.videoFrameRate = FrameRate::fromText(fps);
        host.setup.setDefaultOutput(path);
    }
    void useAudio(const QString& name) {
        host.setup.audioTracks[0].input = media(name);
        host.setup.audioTracks[0].offerChoices({{1, QStringLiteral("Track 1")}});
    }

    // An executable script standing in for the tool; returns its quoted path.
    QString fakeTool(const QByteArray& body) {
        const QString path = dir.filePath(QStringLiteral("fake_tool_%1.sh").arg(++fakeCount));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QLatin1Char('"') + path + QLatin1Char('"');
    }

    TemporaryWorkingFolder dir;
    std::unique_ptr<ConfigStore> config;
    MediaInfoInspector inspector;
    ScriptedDialogs dialogs;
    NoTools tools;
    NoBrowser browser;
    JobRegistry jobs;
    std::unique_ptr<Services> services;
    TestHost host;
    SharedSetting autoClose{QStringLiteral("off")};
    RecordingNotifier notifier;
    std::unique_ptr<QueueRunner> runner;
    int fakeCount = 0;
};

} // namespace corvane::testing

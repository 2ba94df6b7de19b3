// Start Job end to end: real widgets, the included muxer, MediaInfo on the result.
#include "job_fixture.h"
#include "support/process_probe.h"

#include "ui/common/hover_button.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::testing {
namespace {

class StartJob : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        launcher = std::make_unique<JobLauncher>(*services, host, *runner);
        QObject::connect(launcher.get(), &JobLauncher::jobStarted, [this](MuxJob* job) {
            started.append(job);
            QObject::connect(job, &MuxJob::stepChanged, [this](const QString& text) { steps.append(text); });
        });
    }
    void TearDown() override {
        launcher.reset(); // ends whatever still runs and closes its window
        JobFixture::TearDown();
    }

    // Starts one job and waits for its end; the window stays open (auto-close off).
    MuxJob* runToEnd() {
        const qsizetype before = started.size();
        launcher->start();
        if (started.size() != before + 1)
            return nullptr;
        MuxJob* job = started.last();
        EXPECT_TRUE(QTest::qWaitFor([&] { return job && !job->running(); }, 60000));
        return job;
    }

    QString trackValue(const QString& file, const QString& type, int index, const QString& name) {
        const std::optional<MediaReport> report = inspector.inspect(file);
        if (!report)
            return QStringLiteral("<unreadable>");
        const auto tracks = report->tracksOfType(type);
        if (index >= int(tracks.size()))
            return QStringLiteral("<no track>");
        return tracks[index]->value(name).value_or(QString());
    }

    std::unique_ptr<JobLauncher> launcher;
    QList<QPointer<MuxJob>> started;
    QStringList steps;
};

// What assistive technology reads from a label.
QString spokenName(QWidget* label) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

TEST_F(StartJob, VideoOnlyMuxesTwoStagesAndClearsInputsWhenAsked) {
    useVideo(QStringLiteral("video.h264"));
    host.setup.videoLanguageCode = QStringLiteral("eng");
    setOption(config_keys::kResetOnStartSection, QStringLiteral("on"));
    const QString output = *host.setup.output;

    // The step label's accessible name is its current text, at every change.
    QStringList spoken;
    QObject::connect(launcher.get(), &JobLauncher::jobStarted, [&spoken](MuxJob* started) {
        QWidget* label = started->window()->findChild<QWidget*>(QStringLiteral("step_label"));
        spoken.append(spokenName(label));
        QObject::connect(started, &MuxJob::stepChanged, label, [&spoken, label] {
            QTimer::singleShot(100, label, [&spoken, label] { spoken.append(spokenName(label)); });
        });
        QObject::connect(started, &MuxJob::ended, label,
                         [&spoken, label] { spoken.append(spokenName(label)); });
    });
    MuxJob* job = runToEnd();
    QTest::qWait(150);
    ASSERT_TRUE(job);
    EXPECT_EQ(host.clearInputsCalls, 1); // right after the start, while the job runs from its own copy
    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("Step 1 out of 2"), QStringLiteral("Muxing imports to .Mp4")}));
    ProgressWindow* window = job->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("video"));
    EXPECT_EQ(window->size(), QSize(600, 450));
    EXPECT_EQ(window->stepText(), QStringLiteral("Job Completed"));
    ASSERT_GE(spoken.size(), 2);
    EXPECT_EQ(spoken.first(), QStringLiteral("Step 0 out of 2"));
    EXPECT_EQ(spoken.last(), QStringLiteral("Job Completed"));
    for (const QString& name : spoken)
        EXPECT_TRUE(name == "Step 0 out of 2" || steps.contains(name) || name == "Job Completed")
            << name.toStdString();
    EXPECT_TRUE(window->logText().endsWith(QStringLiteral(
        "\nJob Completed!!\nOutput checked: 1 video, 0 audio, 0 subtitles, 0 chapters, 0:00:02.0")))
        << window->logText().toStdString();
    EXPECT_EQ(window->percent(), 100);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(jobs.runningCount(), 0);

    EXPECT_EQ(trackValue(output, QStringLiteral("Video"), 0, QStringLiteral("Format")),
              QStringLiteral("AVC"));
    EXPECT_EQ(trackValue(output, QStringLiteral("Video"), 0, QStringLiteral("FrameRate")),
              QStringLiteral("23.976"));
    EXPECT_EQ(trackValue(output, QStringLiteral("Video"), 0, QStringLiteral("Language")),
              QStringLiteral("en"));
    EXPECT_EQ(trackValue(output, QStringLiteral("Audio"), 0, QStringLiteral("Format")),
              QStringLiteral("<no track>"));

    // After the end a close request closes the window without a question.
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.last().isNull(); }, 5000));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StartJob, AllInputsGiveFourStagesAndEveryTrackWithItsLanguageTitleAndChapters) {
    useVideo(QStringLiteral("video.h264"));
    useAudio(QStringLiteral("audio.m4a"));
    host.setup.videoTitle = QStringLiteral("Main Video");
    host.setup.audioTracks[0].title = QStringLiteral("Commentary");
    host.setup.subtitleTracks[0].input = media(QStringLiteral("subtitle.srt"));
    host.setup.subtitleTracks[0].title = QStringLiteral("Signs");
    host.setup.chapterInput = media(QStringLiteral("chapters.txt"));
    host.setup.videoLanguageCode = QStringLiteral("eng");
    host.setup.audioTracks[0].languageCode = QStringLiteral("fre");
    host.setup.subtitleTracks[0].languageCode = QStringLiteral("jpn");
    const QString output = *host.setup.output;

    MuxJob* job = runToEnd();
    ASSERT_TRUE(job);
    ASSERT_EQ(job->outcome()->end, JobState::Completed) << job->window()->logText().toStdString();
    EXPECT_TRUE(job->window()->logText().endsWith(
        QStringLiteral("Output checked: 1 video, 1 audio, 1 subtitle, 2 chapters, 0:00:02.0")))
        << job->window()->logText().toStdString();
    EXPECT_EQ(job->window()->stepText(), QStringLiteral("Job Completed"));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), QStringLiteral("Step 1 out of 4"));
    EXPECT_EQ(steps.at(3), QStringLiteral("Muxing imports to .Mp4"));
    EXPECT_EQ(host.clearInputsCalls, 0);

    struct Expected {
        QString type, language, title;
    };
    const Expected rows[] = {
        {QStringLiteral("Video"), QStringLiteral("en"), QStringLiteral("Main Video")},
        {QStringLiteral("Audio"), QStringLiteral("fr"), QStringLiteral("Commentary")},
        {QStringLiteral("Text"), QStringLiteral("ja"), QStringLiteral("Signs")},
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        EXPECT_EQ(trackValue(output, row.type, 0, QStringLiteral("Language")), row.language);
        EXPECT_EQ(trackValue(output, row.type, 0, QStringLiteral("Title")), row.title);
    }
    const std::optional<MediaReport> report = inspector.inspect(output);
    ASSERT_TRUE(report);
    // The chapters, as MediaInfo lists them (one menu per chapter table of the file).
    const auto menus = report->tracksOfType(QStringLiteral("Menu"));
    ASSERT_FALSE(menus.empty());
    for (const MediaTrack* menu : menus) {
        EXPECT_EQ(menu->value(QStringLiteral("00:00:00.000")), QStringLiteral("Opening"));
        EXPECT_EQ(menu->value(QStringLiteral("00:00:01.000")), QStringLiteral("Middle part"));
    }
}

TEST_F(StartJob, RefusalsShowEveryMissingInputInOrderAndStartNothing) {
    struct Case {
        const char* name;
        std::function<void(TestHost&)> change;
        QStringList messages;
    };
    const Case cases[] = {
        {"no output",
         [](TestHost& h) { h.setup.output.reset(); },
         {QStringLiteral("information|Information|You must select an output for the program to continue")}},
        {"video removed while a chapter file is set",
         [](TestHost& h) {
             h.setup.videoInput.reset();
             h.setup.videoFrameRate.reset();
         },
         {QStringLiteral("error|Error!|Please input or clear the video input box"),
          QStringLiteral("error|Error!|Please input or clear the chapter input box")}},
        {"a video whose stream states no frame rate",
         [](TestHost& h) { h.setup.videoFrameRate.reset(); },
         {QStringLiteral("error|Error!|The frame rate of %1 is not in the stream: type it in Framerate (FPS)")
              .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("video.h264")))),
          QStringLiteral("error|Error!|Please input or clear the chapter input box")}},
        {"no output, no video, audio without a track",
         [](TestHost& h) {
             h.setup.output.reset();
             h.setup.videoInput.reset();
             h.setup.videoFrameRate.reset();
             h.setup.audioTracks[0].chosenId.reset();
         },
         {QStringLiteral("information|Information|You must select an output for the program to continue"),
          QStringLiteral("error|Error!|Please input or clear the video input box"),
          QStringLiteral("error|Error!|Please input or clear the audio #1 input box"),
          QStringLiteral("error|Error!|Please input or clear the chapter input box")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        host.setup = MuxSetup{};
        useVideo(QStringLiteral("video.h264"));
        useAudio(QStringLiteral("audio.aac"));
        host.setup.chapterInput = media(QStringLiteral("chapters.txt"));
        setOption(config_keys::kResetOnStartSection, QStringLiteral("on"));
        c.change(host);
        launcher->start();
        EXPECT_EQ(dialogs.messageLog(), c.messages);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(host.clearInputsCalls, 0);
    }
}

TEST_F(StartJob, ExistingOutputAsksBeforeOverwriting) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        dialogs.calls.clear();
        host.setup = MuxSetup{};
        useVideo(QStringLiteral("video.h264"));
        const QString output = *host.setup.output;
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        const int chooserCalls = host.chooseOutputCalls;
        dialogs.yesNoAnswers = {yes};

        MuxJob* job = runToEnd();
        EXPECT_EQ(
            dialogs.messageLog(),
            QStringList{QStringLiteral("yesno|Overwrite?|Would you like to overwrite %1?").arg(output)});
        if (yes) {
            ASSERT_TRUE(job);
            EXPECT_EQ(job->outcome()->end, JobState::Completed);
            EXPECT_EQ(host.chooseOutputCalls, chooserCalls);
            EXPECT_GT(QFileInfo(output).size(), 1000);
        } else {
            EXPECT_FALSE(job);
            EXPECT_EQ(host.chooseOutputCalls, chooserCalls + 1);
            EXPECT_EQ(QFileInfo(output).size(), 12);
        }
    }
}

TEST_F(StartJob, FailedJobNamesItsCauseAndStaysOpenWhateverAutoCloseSays) {
    struct Case {
        const char* name;
        std::function<void(StartJob&)> prepare;
        QString lastLine;
    };
    const Case cases[] = {
        {"broken input",
         [](StartJob& t) {
             QFile broken(t.dir.filePath(QStringLiteral("broken.h264")));
             ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
             broken.write(QByteArray(4096, 'x'));
             broken.close();
             t.host.setup.videoInput = broken.fileName();
         },
         QStringLiteral("Job Failed!! (MP4Box exited with code ")},
        {"tool crashes",
         [](StartJob& t) { t.host.tool = t.fakeTool("echo 'Importing: |  | (00/100)'\nkill -SEGV $$"); },
         QStringLiteral("Job Failed!! (fake_tool_1.sh crashed)")},
        {"tool missing",
         [](StartJob& t) {
             t.host.tool =
                 QLatin1Char('"') + t.dir.filePath(QStringLiteral("Apps/none/MP4Box")) + QLatin1Char('"');
         },
         QStringLiteral("Job Failed!! (MP4Box could not be started: ")},
    };
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.setup = MuxSetup{};
        host.tool = QLatin1Char('"') + builtMp4box() + QLatin1Char('"');
        useVideo(QStringLiteral("video.h264"));
        c.prepare(*this);
        const QString output = *host.setup.output;

        MuxJob* job = runToEnd();
        ASSERT_TRUE(job);
        EXPECT_EQ(job->outcome()->end, JobState::Failed);
        ASSERT_TRUE(job->window());
        const QString log = job->window()->logText();
        EXPECT_TRUE(log.section(QLatin1Char('\n'), -1).startsWith(c.lastLine)) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Job Completed!!")));
        EXPECT_EQ(job->window()->stepText(), QStringLiteral("Job Failed"));
        QTest::qWait(50);
        EXPECT_TRUE(job->window() && job->window()->isVisible());
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_EQ(jobs.runningCount(), 0);
    }
}

TEST_F(StartJob, OutputCheckDecidesWhetherTheWindowClosesByItself) {
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    QList<OutputCheckResult> checks;
    QObject::connect(launcher.get(), &JobLauncher::jobStarted, [&checks](MuxJob* job) {
        QObject::connect(job, &MuxJob::outputChecked,
                         [&checks](const OutputCheckResult& result) { checks.append(result); });
    });

    // A good mux is checked, then its window closes as auto-close says.
    useVideo(QStringLiteral("video.h264"));
    useAudio(QStringLiteral("audio.m4a"));
    const QString output = *host.setup.output;
    launcher->start();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.last().isNull(); }, 60000));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(
        checks.last().logLines(),
        QStringList{QStringLiteral("Output checked: 1 video, 1 audio, 0 subtitles, 0 chapters, 0:00:02.0")});
    const QString good = dir.filePath(QStringLiteral("good copy.mp4"));
    ASSERT_TRUE(QFile::copy(output, good));

    // Tools that complete but leave something else behind: the window keeps it on screen.
    struct Case {
        const char* name;
        QByteArray leaves; // shell command writing "$out"
        QString line;
    };
    const Case cases[] = {
        {"audio track missing", "cp '" + testMedia(QStringLiteral("video_only.mp4")).toUtf8() + "' \"$out\"",
         QStringLiteral("Output check: 0 audio tracks, expected 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        host.tool = fakeTool("for a; do out=\"$a\"; done\n" + c.leaves);
        MuxJob* job = runToEnd();
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->window());
        const QString log = job->window()->logText();
        EXPECT_TRUE(log.contains(QStringLiteral("Job Completed!!\n") + c.line)) << log.toStdString();
        EXPECT_EQ(job->window()->stepText(), QStringLiteral("Completed with warnings"));
        ASSERT_TRUE(job->outcome());
        EXPECT_EQ(job->outcome()->end, JobState::CompletedWithWarnings);
        EXPECT_FALSE(job->outcome()->warnings.isEmpty());
        // Nothing to retry, but the setup can be edited.
        EXPECT_TRUE(job->window()->editSetupButton()->isVisible());
        EXPECT_FALSE(job->window()->retryButton()->isVisible());
        QTest::qWait(50);
        EXPECT_TRUE(job->window() && job->window()->isVisible());
        job->window()->close(); // closes without a question: the job has ended
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.last().isNull(); }, 5000));
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StartJob, StoppingEndsTheWholeProcessTreeAndLeavesNoOutput) {
    useVideo(QStringLiteral("video.h264"));
    // A tool that reports a stage and then waits on a child of its own.
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    host.tool =
        fakeTool("echo 'Importing: |  | (00/100)'\nsleep 60 &\necho $! > '" + pidFile.toUtf8() + "'\nwait");
    dialogs.yesNoAnswers = {false, true};

    launcher->start();
    ASSERT_EQ(started.size(), 1);
    QPointer<MuxJob> job = started.first();
    QPointer<ProgressWindow> window = job->window();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(pidFile) && window->stepText() == "Step 1 out of 2"; }, 10000));
    const qint64 toolPid = job->processId();
    QFile pidText(pidFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 5000));
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const qint64 childPid = pidText.readAll().trimmed().toLongLong();
    ASSERT_GT(childPid, 0);

    // "No" keeps the job running; "yes" ends it and closes the window.
    window->close();
    QTest::qWait(100);
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_TRUE(job->running());
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
    EXPECT_EQ(dialogs.messageLog(),
              QStringList(2, QStringLiteral("yesno|Prompt|Are you sure you want to stop the mux?")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(toolPid) && processGone(childPid); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 2000));
    EXPECT_EQ(jobs.runningCount(), 0);
}

// Answers the stop question only once the job has ended meanwhile, as a user who
// reads slowly would: the window must survive until the answer.
class SlowAnswer : public ScriptedDialogs {
  public:
    std::function<bool()> ready;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override {
        EXPECT_TRUE(QTest::qWaitFor(ready, 10000));
        QTest::qWait(50);
        EXPECT_TRUE(parent && parent->isVisible());
        return ScriptedDialogs::askYesNo(parent, title, text);
    }
};

TEST_F(StartJob, JobEndingWhileTheStopQuestionIsOpenKeepsTheWindowUntilTheAnswer) {
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        host.setup = MuxSetup{};
        useVideo(QStringLiteral("video.h264"));
        const QString go = dir.filePath(QStringLiteral("go_%1").arg(yes));
        host.tool = fakeTool("echo 'Importing: |  | (00/100)'\nwhile [ ! -e '" + go.toUtf8() +
                             "' ]; do sleep 0.05; done\necho 'Importing: |==| (100/100)'");
        SlowAnswer slow;
        slow.yesNoAnswers = {yes};
        Services slowServices{*config, inspector, slow, tools, browser, jobs};
        QueueRunner slowRunner(
            slowServices, autoClose, notifier, [this] { return host.tool; }, nullptr, QString());
        JobLauncher slowLauncher(slowServices, host, slowRunner);
        QPointer<MuxJob> job;
        QObject::connect(&slowLauncher, &JobLauncher::jobStarted, [&](MuxJob* started) { job = started; });
        slowLauncher.start();
        ASSERT_TRUE(job);
        QPointer<ProgressWindow> window = job->window();
        slow.ready = [&] {
            QFile(go).open(QIODevice::WriteOnly);
            return job && !job->running();
        };
        window->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() && job.isNull(); }, 10000));
        EXPECT_EQ(slow.messageLog(),
                  QStringList{QStringLiteral("yesno|Prompt|Are you sure you want to stop the mux?")});
    }
}

TEST_F(StartJob, StoppedMuxerLeavesNothingAtTheOutputName) {
    // The muxer reads its video from a pipe that is fed half the file and then held
    // open: it is mid-job for as long as the test wants.
    const QString fifo = dir.filePath(QStringLiteral("slow.h264"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int feed = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(feed, 0);
    QFile source(testMedia(QStringLiteral("video.h264")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray half = source.read(std::min<qint64>(source.size() / 2, 32 * 1024));
    ASSERT_EQ(::write(feed, half.constData(), half.size()), half.size());

    host.setup.videoInput = fifo;
    host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
    host.setup.setDefaultOutput(fifo);
    const QString output = *host.setup.output;
    dialogs.yesNoAnswers = {true};

    launcher->start();
    ASSERT_EQ(started.size(), 1);
    QPointer<MuxJob> job = started.first();
    QPointer<ProgressWindow> window = job->window();
    QTest::qWait(500);
    ASSERT_TRUE(job->running()) << window->logText().toStdString();
    const qint64 pid = job->processId();
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() && processGone(pid); }, 2000));
    ::close(feed);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(StartJob, TwoJobsRunAtOnceEachWithItsWindowAndTheSharedAutoClose) {
    // Both tools wait for a go file, so both are running while the choice changes.
    const QString go = dir.filePath(QStringLiteral("go"));
    const QByteArray waitForGo = "echo 'Importing: |  | (00/100)'\nwhile [ ! -e '" + go.toUtf8() +
                                 "' ]; do sleep 0.05; done\n"
                                 "echo 'Importing: |==| (00/100)'\n";
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    QList<QPointer<ProgressWindow>> windows;
    for (const char* name : {"first.h264", "second.h264"}) {
        host.setup = MuxSetup{};
        useVideo(QStringLiteral("video.h264"));
        QFile::copy(host.setup.videoInput.value(), dir.filePath(QString::fromLatin1(name)));
        host.setup.videoInput = dir.filePath(QString::fromLatin1(name));
        // Each job its own output: a second job to a running job's output is refused.
        host.setup.setDefaultOutput(*host.setup.videoInput);
        host.tool = fakeTool(waitForGo);
        launcher->start();
        windows.append(started.last()->window());
    }
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("first"));
    EXPECT_EQ(windows[1]->windowTitle(), QStringLiteral("second"));
    EXPECT_NE(started[0]->processId(), started[1]->processId());
    EXPECT_EQ(jobs.runningCount(), 2);
    for (const auto& window : windows)
        EXPECT_TRUE(window->autoCloseBox()->isChecked());

    // Unticking in one window unticks the other and the stored choice; then neither closes.
    windows[1]->autoCloseBox()->click();
    EXPECT_EQ(autoClose.value(), QStringLiteral("off"));
    EXPECT_FALSE(windows[0]->autoCloseBox()->isChecked());
    EXPECT_EQ(config->value(config_keys::kAutoCloseSection, config_keys::kOptionKey), QStringLiteral("off"));

    QFile(go).open(QIODevice::WriteOnly);
    for (const auto& job : started)
        ASSERT_TRUE(QTest::qWaitFor([&] { return job && !job->running(); }, 10000));
    for (const auto& job : started) {
        EXPECT_EQ(job->outcome()->end, JobState::Completed);
        EXPECT_EQ(job->window()->stepText(), QStringLiteral("Job Completed"));
    }
    QTest::qWait(50);
    for (const auto& window : windows)
        EXPECT_TRUE(window && window->isVisible());

    // Ticked again from the Options menu side, a completed job closes its window.
    autoClose.setValue(QStringLiteral("on"));
    EXPECT_TRUE(windows[0]->autoCloseBox()->isChecked());
    config->saveAutoClose(QStringLiteral("on"));
    host.tool = fakeTool("echo done");
    launcher->start();
    QPointer<MuxJob> third = started.last();
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.isNull(); }, 10000));
}

TEST_F(StartJob, DebugModeNeedsATerminalAndOtherShellsRunNothing) {
    useVideo(QStringLiteral("video.h264"));
    setOption(config_keys::kResetOnStartSection, QStringLiteral("on"));

    host.shell = QStringLiteral("Something else");
    launcher->start();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(host.clearInputsCalls, 0);

    // Without any terminal on the search path the user is told so, and nothing is cleared.
    host.shell = QStringLiteral("Debug");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8());
    launcher->start();
    qputenv("PATH", path);
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Error!"));
    EXPECT_EQ(host.clearInputsCalls, 0);
}

// An output that a running job writes, or whose name its folder cannot take, is
// refused at Start Job with a message naming it, before any tool starts.
TEST_F(StartJob, OutputsInUseOrTooLongAreRefusedNamingThem) {
    const QString go = dir.filePath(QStringLiteral("go"));
    const QByteArray waitForGo = "while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\n";
    useVideo(QStringLiteral("video.h264"));
    host.tool = fakeTool(waitForGo);
    launcher->start();
    ASSERT_EQ(started.size(), 1);
    const QString output = host.setup.output.value();

    struct Case {
        const char* name;
        QString output;
        QString message;
    };
    const QString longName = dir.filePath(QString(252, QLatin1Char('n')) + QStringLiteral(".mp4"));
    const Case cases[] = {
        {"the output of the running job", output,
         QStringLiteral(
             "error|Error!|Another job is already writing \"%1\": wait for it to end or choose another "
             "output.")
             .arg(QDir::toNativeSeparators(output))},
        {"a 256-byte name", longName,
         QStringLiteral(
             "error|Error!|The output name \"%1\" is 256 bytes long, and the folder \"%2\" takes names "
             "of at most 255 bytes: choose a shorter name.")
             .arg(QFileInfo(longName).fileName(),
                  QDir::toNativeSeparators(QFileInfo(longName).absolutePath()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        host.setup.output = c.output;
        host.setup.lastOutput = c.output;
        // The running job's output does not exist yet, so no overwrite question comes first.
        launcher->start();
        EXPECT_EQ(dialogs.messageLog(), QStringList{c.message});
        EXPECT_EQ(started.size(), 1);
    }
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.first() && !started.first()->running(); }, 10000));

    // Once the first job has ended, its output is free again.
    dialogs.calls.clear();
    host.setup.output = output;
    host.setup.lastOutput = output;
    dialogs.yesNoAnswers.push_back(true); // overwrite what the first job wrote, if anything
    host.tool = fakeTool("echo done");
    launcher->start();
    EXPECT_EQ(started.size(), 2);
}

} // namespace

// Tools that say they completed but leave a file no player plays: the job fails with
// the reason, never "Job Completed!!", and stays on screen whatever auto-close says.
TEST_F(StartJob, UnplayableOutputFailsTheJobWhateverTheToolSays) {
    const QString made = testMedia(QStringLiteral("video_only.mp4"));
    // The same MP4 with its video's decoder configuration box kept but emptied.
    QFile source(made);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype config = bytes.indexOf("avcC") - 4;
    ASSERT_GT(config, 0);
    const qsizetype size = qsizetype(uchar(bytes[config + 2])) << 8 | uchar(bytes[config + 3]);
    bytes.replace(config + 8, size - 8, QByteArray(size - 8, '\0'));
    const QString emptied = dir.filePath(QStringLiteral("emptied.mp4"));
    QFile file(emptied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    struct Case {
        const char* name;
        QByteArray leaves; // shell command writing "$out"
        QString cause;
    };
    const Case cases[] = {
        {"decoder configuration emptied", "cp '" + emptied.toUtf8() + "' \"$out\"",
         QStringLiteral("video: its decoder configuration (avcC) is empty")},
        // FFmpeg writes the index last: the first half of its file has none.
        {"cut before its index",
         "head -c " + QByteArray::number(QFileInfo(made).size() / 2) + " '" + made.toUtf8() + "' > \"$out\"",
         QStringLiteral("the output cannot be opened by a player: FFmpeg says \"Invalid data found when "
                        "processing input\"")},
    };
    setOption(config_keys::kAutoCloseSection, QStringLiteral("on"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.setup = MuxSetup{};
        useVideo(QStringLiteral("video.h264"));
        QFile::remove(*host.setup.output); // the case before left its output there
        host.tool = fakeTool("for a; do out=\"$a\"; done\necho 'Importing: |  | (00/100)'\n" + c.leaves);
        MuxJob* job = runToEnd();
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->outcome());
        EXPECT_EQ(job->outcome()->end, JobState::Failed);
        ASSERT_TRUE(job->window());
        const QString log = job->window()->logText();
        EXPECT_FALSE(log.contains(QStringLiteral("Job Completed!!"))) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral("Job Failed!! (%1)\nOutput check: %1").arg(c.cause)))
            << log.toStdString();
        EXPECT_EQ(job->window()->stepText(), QStringLiteral("Job Failed"));
        QTest::qWait(50);
        EXPECT_TRUE(job->window() && job->window()->isVisible());
        job->window()->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.last().isNull(); }, 5000));
    }
}

} // namespace corvane::testing

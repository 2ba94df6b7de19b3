// A job keeps the setup it was started with: a failed job's window runs it again or
// hands it back to the main window; the real muxer runs it.
#include "job_fixture.h"
#include "mux/mux_command.h"
#include "ui/common/hover_button.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QTest>

namespace corvane::testing {
namespace {

class RetryAndEdit : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        launcher = std::make_unique<JobLauncher>(*services, host, *runner);
        QObject::connect(launcher.get(), &JobLauncher::jobStarted,
                         [this](MuxJob* job) { started.append(job); });
    }
    void TearDown() override {
        launcher.reset();
        JobFixture::TearDown();
    }
    bool waitForEnd(MuxJob* job) {
        return QTest::qWaitFor([&] { return job && !job->running(); }, 60000);
    }
    std::unique_ptr<JobLauncher> launcher;
    QList<QPointer<MuxJob>> started;
};

TEST_F(RetryAndEdit, RetryAfterAMovedInputIsPutBackMakesTheOutput) {
    useVideo(QStringLiteral("video.h264"));
    useAudio(QStringLiteral("audio.m4a"));
    host.setup.audioTracks[0].title = QStringLiteral("Commentary");
    host.setup.audioTracks[0].delayMs = 40;
    const MuxSetup setup = host.setup;
    const QString audio = *setup.audioTracks[0].input;
    const QString moved = audio + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(audio, moved));

    launcher->start();
    ASSERT_EQ(started.size(), 1);
    QPointer<MuxJob> failed = started.last();
    ASSERT_TRUE(waitForEnd(failed));
    ASSERT_EQ(failed->outcome()->end, JobState::Failed);
    EXPECT_FALSE(QFileInfo::exists(*setup.output));
    ProgressWindow* window = failed->window();
    ASSERT_TRUE(window);
    // Plain buttons with their texts as names.
    EXPECT_TRUE(window->retryButton()->isVisible());
    EXPECT_TRUE(window->editSetupButton()->isVisible());
    EXPECT_EQ(window->retryButton()->text().remove(QLatin1Char('&')), QStringLiteral("Retry"));
    EXPECT_EQ(window->retryButton()->accessibleName(), QStringLiteral("Retry"));
    EXPECT_EQ(window->editSetupButton()->accessibleName(), QStringLiteral("Edit Setup"));

    // The main window moves on meanwhile; the retry runs the job's own setup.
    host.setup = MuxSetup{};
    ASSERT_TRUE(QFile::rename(moved, audio));
    window->retryButton()->click();
    ASSERT_EQ(started.size(), 2);
    MuxJob* retried = started.last();
    ASSERT_TRUE(waitForEnd(retried));
    ASSERT_EQ(retried->outcome()->end, JobState::Completed) << retried->window()->logText().toStdString();
    EXPECT_NE(retried->window(), nullptr);
    EXPECT_TRUE(QFileInfo(*setup.output).size() > 0);
    const std::optional<MediaReport> report = inspector.inspect(*setup.output);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->tracksOfType(QStringLiteral("Audio")).size(), 1u);
    EXPECT_EQ(report->tracksOfType(QStringLiteral("Audio"))[0]->value(media_field::kTitle),
              QStringLiteral("Commentary"));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(RetryAndEdit, EditSetupHandsTheJobsOwnSetupBack) {
    useVideo(QStringLiteral("video.h264"));
    useAudio(QStringLiteral("audio.m4a"));
    host.setup.subtitleTracks[0].input = media(QStringLiteral("subtitle.srt"));
    host.setup.subtitleTracks[0].title = std::nullopt;
    host.setup.dolbyProfile = DolbyVisionProfile::Profile81;
    host.setup.audioTracks[0].delayMs = -120;
    const MuxSetup setup = host.setup;
    QFile::remove(media(QStringLiteral("subtitle.srt"))); // the job fails for want of it

    launcher->start();
    ASSERT_EQ(started.size(), 1);
    MuxJob* job = started.last();
    ASSERT_TRUE(waitForEnd(job));
    ASSERT_EQ(job->outcome()->end, JobState::Failed);
    host.setup = MuxSetup{};
    job->window()->editSetupButton()->click();
    ASSERT_EQ(host.editedSetups.size(), 1u);
    EXPECT_EQ(host.editedSetups[0], setup);
    EXPECT_EQ(MuxCommand::form(host.tool, host.editedSetups[0]).arguments,
              MuxCommand::form(host.tool, setup).arguments);
    EXPECT_TRUE(job->window() && job->window()->isVisible()); // the window stays for its log
}

} // namespace
} // namespace corvane::testing

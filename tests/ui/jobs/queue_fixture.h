#pragma once

#include "ui/job/job_fixture.h"

#include "platform/desktop_notifier.h"
#include "queue/job_queue.h"
#include "ui/job/mux_job.h"
#include "ui/jobs/queue_runner.h"

#include <QFileInfo>
#include <QTest>
#include <memory>

namespace corvane::testing {

// A queue runner on the job fixture's services, with the built muxer, its queue file in
// the working folder's Runtime/.
class QueueFixture : public JobFixture {
  protected:
    static constexpr int kTimeoutMs = 120000;

    void makeRunner() override {
        JobFixture::makeRunner();
        QObject::connect(&runner->queue(), &JobQueue::startRequested, [this](int id) {
            startOrder.push_back(id);
            // Connected after the runner: the job's own process has just been started.
            // The registry knows every tool process of this program that still runs.
            muxersAtStart.push_back(jobs.runningCount());
        });
    }

    // A setup of its own: the raw H.264 video and AC-3 audio copied under the name.
    MuxSetup setupNamed(const QString& name) {
        const QString video = dir.filePath(name + QStringLiteral(".h264"));
        QFile::copy(testMedia(QStringLiteral("video.h264")), video);
        host.setup = MuxSetup{};
        host.setup.videoInput = video;
        host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
        host.setup.setDefaultOutput(video);
        useAudio(QStringLiteral("audio.ac3"));
        return host.setup;
    }

    bool waitForAllEnded() {
        return QTest::qWaitFor(
            [this] {
                for (const Job& job : runner->queue().jobs())
                    if (!hasEnded(job.state))
                        return false;
                return true;
            },
            kTimeoutMs);
    }
    std::vector<JobState> states() const {
        std::vector<JobState> out;
        for (const Job& job : runner->queue().jobs())
            out.push_back(job.state);
        return out;
    }

    std::vector<int> startOrder;
    std::vector<int> muxersAtStart;
};

} // namespace corvane::testing

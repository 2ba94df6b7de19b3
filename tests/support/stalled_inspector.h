#pragma once

// MediaInfo as the program uses it, except that the readings of chosen files stall as
// on a share that stopped answering: they sit in a read of a pipe nobody writes, which
// no cancelling ends, until release(). Header-only, so the core tests can use it too.

#include "media/media_report.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>

#include <unistd.h>

namespace corvane::testing {

class StalledInspector : public MediaInspector {
  public:
    StalledInspector() { (void)!::pipe(pipe_); }
    ~StalledInspector() override {
        release();
        ::close(pipe_[0]);
    }
    StalledInspector(const StalledInspector&) = delete;
    StalledInspector& operator=(const StalledInspector&) = delete;

    void stall(const QString& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        stalled_.insert(path);
    }
    // Readings stalled now: inside the read that does not end.
    int stalledNow() const { return inside_.load(); }
    // Ends every stalled reading, now and later.
    void release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (pipe_[1] >= 0)
            ::close(pipe_[1]);
        pipe_[1] = -1;
    }

    std::optional<MediaReport> inspect(const QString& path) const override {
        const std::atomic<bool> never{false};
        return inspectCancellable(path, never);
    }
    std::optional<MediaReport> inspectCancellable(const QString& path,
                                                  const std::atomic<bool>& cancelled) const override {
        bool stalls = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stalls = stalled_.contains(path);
        }
        if (stalls) {
            ++inside_;
            char byte = 0;
            (void)!::read(pipe_[0], &byte, 1);
            --inside_;
        }
        return real_.inspectCancellable(path, cancelled);
    }

  private:
    MediaInfoInspector real_;
    mutable std::mutex mutex_;
    QSet<QString> stalled_;
    int pipe_[2] = {-1, -1};
    mutable std::atomic<int> inside_{0};
};

} // namespace corvane::testing

#include "media/inspection_slot.h"

#include "media/content_sniff.h"

#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace corvane {

namespace {
// Inspections have their own threads: a reader held up by a slow disk never keeps
// another window's inspection, or Qt's shared pool, waiting.
QThreadPool& inspectionPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}
} // namespace

struct InspectionSlot::Run {
    std::atomic<bool> cancelled{false};
    Done done;
    std::mutex mutex;
    std::condition_variable ended;
    bool workerDone = false;

    void markDone() {
        const std::lock_guard<std::mutex> lock(mutex);
        workerDone = true;
        ended.notify_all();
    }
    void waitForWorker() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return workerDone; });
    }
};

InspectionSlot::InspectionSlot(const MediaInspector& inspector, QObject* parent)
    : QObject(parent), inspector_(inspector) {}

InspectionSlot::~InspectionSlot() {
    for (const std::shared_ptr<Run>& run : workers_)
        run->cancelled = true;
    for (const std::shared_ptr<Run>& run : workers_)
        run->waitForWorker();
}

void InspectionSlot::start(const QString& path, bool refuseText, Done done) {
    if (run_)
        run_->cancelled = true; // its worker ends on its own; nothing of it is delivered
    const bool wasBusy = busy();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    run_ = run;
    path_ = path;
    workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                  [](const std::shared_ptr<Run>& r) {
                                      const std::lock_guard<std::mutex> lock(r->mutex);
                                      return r->workerDone;
                                  }),
                   workers_.end());
    workers_.push_back(run);

    const MediaInspector* inspector = &inspector_;
    InspectionSlot* self = this;
    inspectionPool().start([run, inspector, path, refuseText, self] {
        Inspection result;
        if (refuseText && looksLikeText(readHead(path))) {
            result.outcome = Inspection::Outcome::NotMedia;
        } else {
            result.report = inspector->inspectCancellable(path, run->cancelled);
            result.outcome = result.report ? Inspection::Outcome::Report : Inspection::Outcome::Unreadable;
        }
        // The slot waits in its destructor for markDone, so it is alive while this
        // posts; a call posted to it is dropped by Qt should it be deleted before.
        if (!run->cancelled)
            QMetaObject::invokeMethod(
                self, [self, run, result] { self->deliver(run, result); }, Qt::QueuedConnection);
        run->markDone();
    });
    if (!wasBusy)
        emit busyChanged(true);
}

void InspectionSlot::cancel() {
    if (!run_)
        return;
    run_->cancelled = true;
    run_.reset();
    emit busyChanged(false);
}

void InspectionSlot::deliver(const std::shared_ptr<Run>& run, const Inspection& result) {
    if (run != run_ || run->cancelled)
        return; // replaced or cancelled since
    run_.reset();
    const Done done = std::move(run->done);
    run->done = nullptr;
    emit busyChanged(false);
    if (done)
        done(result);
}

} // namespace corvane

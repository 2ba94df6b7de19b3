/*
 * Runs one media inspection per start() on a detached worker and hands the result back through a
 * queued call. Each start makes a shared Run held by run_, by workers_ and by the worker itself.
 * The worker posts to deliver only while the Run still names its owner and is not cancelled.
 * deliver then discards anything that is not from the current run_.
 */
#include "media/inspection_slot.h"

#include "media/content_sniff.h"
#include "util/detached_work.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace corvane {

struct InspectionSlot::Run {
    // Read by the worker without the mutex, both to skip posting and to let inspectCancellable
    // stop early.
    std::atomic<bool> cancelled{false};
    Done done;
    // Guards owner: the worker posts to the slot only while it is there.
    std::mutex mutex;
    InspectionSlot* owner = nullptr;
    // Set under the mutex as the worker finishes, so start() can drop Runs from workers_ that will
    // no longer post.
    bool workerDone = false;
};

InspectionSlot::InspectionSlot(const MediaInspector& inspector, QObject* parent)
    : QObject(parent), inspector_(inspector) {}

InspectionSlot::~InspectionSlot() {
    // Each Run loses its owner under its mutex, so a worker that has not yet posted never posts to
    // a deleted slot.
    for (const std::shared_ptr<Run>& run : workers_) {
        run->cancelled = true;
        const std::lock_guard<std::mutex> lock(run->mutex);
        run->owner = nullptr;
    }
}

void InspectionSlot::start(const QString& path, bool refuseText, Done done) {
    if (run_)
        run_->cancelled = true; // its worker ends on its own; nothing of it is delivered
    // Read while the old run is only marked cancelled and still current, so replacing a run emits
    // no busyChanged(true).
    const bool wasBusy = busy();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    run->owner = this;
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
    runDetached([run, inspector, path, refuseText] {
        Inspection result;
        if (refuseText && looksLikeText(readHead(path))) {
            result.outcome = Inspection::Outcome::NotMedia;
        } else {
            result.report = inspector->inspectCancellable(path, run->cancelled);
            result.outcome = result.report ? Inspection::Outcome::Report : Inspection::Outcome::Unreadable;
        }
        {
            const std::lock_guard<std::mutex> lock(run->mutex);
            // Posted while the slot is there: should it be deleted before the call is
            // delivered, Qt drops the call with it.
            if (InspectionSlot* self = run->owner; self && !run->cancelled)
                QMetaObject::invokeMethod(
                    self, [self, run, result] { self->deliver(run, result); }, Qt::QueuedConnection);
            run->workerDone = true;
        }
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
    // run_ is reset and done moved out before the callback, so the callback may call start() again
    // without this run being taken as current.
    const Done done = std::move(run->done);
    run->done = nullptr;
    emit busyChanged(false);
    if (done)
        done(result);
}

} // namespace corvane

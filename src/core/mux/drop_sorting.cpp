#include "mux/drop_sorting.h"

#include "util/detached_work.h"

#include <atomic>
#include <mutex>

namespace corvane {

// Shared by the worker and the thread that asked: which file is being read, and what
// the user gave up.
struct DropSorting::Reading {
    std::mutex lock;
    int current = -1; // index of the file being read in the drop, -1 between files
    std::atomic<bool> cancelCurrent{false};
    bool stopAll = false;
    // Nobody waits for the worker, as a file may hold it for minutes: it tells its
    // sorter only until the sorter stops it or goes, and never after.
    DropSorting* owner = nullptr;
};

DropSorting::DropSorting(const MediaInspector& inspector, QObject* parent)
    : QObject(parent), inspector_(inspector), watcher_(new QFutureWatcher<SortedDrop>(this)) {
    connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
        bool stopped = false;
        {
            const std::lock_guard<std::mutex> hold(reading_->lock);
            stopped = reading_->stopAll;
        }
        reading_.reset();
        const SortedDrop drop = watcher_->future().resultCount() > 0 ? watcher_->result() : SortedDrop{};
        emit sorted(drop, stopped);
    });
}

DropSorting::~DropSorting() {
    watcher_->disconnect(this);
    stop();
}

void DropSorting::start(const QStringList& paths) {
    auto reading = std::make_shared<Reading>();
    reading->owner = this;
    reading_ = reading;
    const MediaInspector& inspector = inspector_;
    planning_ = runDetachedForResult([reading, &inspector, paths] {
        // Events of a drop that is no longer the one being sorted, or that was stopped,
        // are not told.
        const auto tell = [reading](auto&& event) {
            const std::lock_guard<std::mutex> hold(reading->lock);
            DropSorting* owner = reading->owner;
            if (!owner)
                return;
            QMetaObject::invokeMethod(
                owner,
                [owner, reading, event] {
                    bool stopped = false;
                    {
                        const std::lock_guard<std::mutex> hold(reading->lock);
                        stopped = reading->stopAll;
                    }
                    if (reading == owner->reading_ && !stopped)
                        event(owner);
                },
                Qt::QueuedConnection);
        };
        QStringList leftOut;
        DropReader reader([&](const QString& path) {
            std::optional<MediaReport> report;
            const int index = int(paths.indexOf(path));
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                if (reading->stopAll)
                    return report;
                reading->current = index;
                reading->cancelCurrent = false;
            }
            tell([index, path](DropSorting* owner) { emit owner->fileReadingStarted(index, path); });
            report = inspector.inspectCancellable(path, reading->cancelCurrent);
            bool gaveUp = false;
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                gaveUp = reading->cancelCurrent && !reading->stopAll;
                reading->current = -1;
            }
            tell([index](DropSorting* owner) { emit owner->fileReadingEnded(index); });
            if (gaveUp) {
                leftOut << path;
                report.reset();
            }
            return report;
        });
        // A file whose reading was given up takes no part in the drop.
        return sortDrop(paths, reader, leftOut);
    });
    watcher_->setFuture(planning_);
}

bool DropSorting::giveUp(int index) {
    if (!reading_)
        return false;
    const std::lock_guard<std::mutex> hold(reading_->lock);
    if (reading_->current != index)
        return false;
    reading_->cancelCurrent = true;
    return true;
}

void DropSorting::stop() {
    if (!reading_)
        return;
    const std::lock_guard<std::mutex> hold(reading_->lock);
    reading_->stopAll = true;
    reading_->cancelCurrent = true;
    reading_->owner = nullptr;
}

} // namespace corvane

#include "mux/drop_sorting.h"

#include <QPromise>
#include <QThreadPool>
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
    planning_.waitForFinished();
}

void DropSorting::start(const QStringList& paths) {
    auto promise = std::make_shared<QPromise<SortedDrop>>();
    auto reading = std::make_shared<Reading>();
    reading_ = reading;
    planning_ = promise->future();
    promise->start();
    const MediaInspector& inspector = inspector_;
    QThreadPool::globalInstance()->start([this, promise, reading, &inspector, paths] {
        // Events of a drop that is no longer the one being sorted, or that was stopped,
        // are not told.
        const auto tell = [this, reading](auto&& event) {
            QMetaObject::invokeMethod(
                this,
                [this, reading, event] {
                    bool stopped = false;
                    {
                        const std::lock_guard<std::mutex> hold(reading->lock);
                        stopped = reading->stopAll;
                    }
                    if (reading == reading_ && !stopped)
                        event();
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
            tell([this, index, path] { emit fileReadingStarted(index, path); });
            report = inspector.inspectCancellable(path, reading->cancelCurrent);
            bool gaveUp = false;
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                gaveUp = reading->cancelCurrent && !reading->stopAll;
                reading->current = -1;
            }
            tell([this, index] { emit fileReadingEnded(index); });
            if (gaveUp) {
                leftOut << path;
                report.reset();
            }
            return report;
        });
        // A file whose reading was given up takes no part in the drop.
        promise->addResult(sortDrop(paths, reader, leftOut));
        promise->finish();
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
}

} // namespace corvane

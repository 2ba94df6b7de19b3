#pragma once

#include "media/media_report.h"
#include "mux/drop_intake.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <memory>

namespace corvane {

// Sorts the files of one drop on a worker thread, reading those that need it (a ".mp4"
// is looked into to tell a video from an audio file), so that no file holds up the
// thread that asked. It says which file it reads, so a view can show it and let the
// user give up a slow one, which is then left out of the drop.
class DropSorting : public QObject {
    Q_OBJECT
  public:
    explicit DropSorting(const MediaInspector& inspector, QObject* parent = nullptr);
    // Stops the reading without waiting for the worker, which reads through the
    // inspector (that must outlive it) and tells nobody after this.
    ~DropSorting() override;

    // Sorts one drop; sorted() follows. One drop at a time.
    void start(const QStringList& paths);
    bool busy() const { return reading_ != nullptr; }
    // Gives up the reading of the file at index of the drop; false when the worker has
    // moved on from it.
    bool giveUp(int index);
    // Ends the drop's reading: sorted() still follows, marked stopped.
    void stop();

  signals:
    void fileReadingStarted(int index, const QString& path);
    void fileReadingEnded(int index);
    void sorted(const SortedDrop& drop, bool stopped);

  private:
    struct Reading;

    const MediaInspector& inspector_;
    std::shared_ptr<Reading> reading_; // of the drop being sorted
    QFuture<SortedDrop> planning_;
    QFutureWatcher<SortedDrop>* watcher_;
};

} // namespace corvane

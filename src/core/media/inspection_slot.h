#pragma once

#include "media/media_report.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// What reading one input gave.
struct Inspection {
    enum class Outcome {
        Report,     // MediaInfo's report is in `report`
        Unreadable, // no regular file, or MediaInfo could not read it
        NotMedia,   // its first bytes are plain text: refused before MediaInfo reads it
    };
    Outcome outcome = Outcome::Unreadable;
    std::optional<MediaReport> report;
};

// Reads the file of one input (a frame's path field, Quarlen's source) on a worker
// thread, so that no file, however large or crafted, holds up the thread that asked.
// One run at a time: starting another, cancelling or destroying the slot makes the
// earlier run's result vanish unseen, so a late answer for a file the user has since
// replaced never lands. The answer is delivered on the thread the slot lives in.
//
// A run given up on is abandoned at once: nothing waits for its worker, which ends on
// its own (MediaInfo stops between two pieces of the file; a read the system holds,
// on a share that stopped answering, ends when the system lets go). Each run has its
// own thread, so an abandoned one never keeps a later reading waiting. The inspector
// must outlive every run, abandoned ones too: the program's one inspector lives as long
// as the program, which ends without waiting for them (see runDetached()).
class InspectionSlot : public QObject {
    Q_OBJECT
  public:
    using Done = std::function<void(const Inspection&)>;

    explicit InspectionSlot(const MediaInspector& inspector, QObject* parent = nullptr);
    // Cancels a run without waiting for its worker.
    ~InspectionSlot() override;

    // refuseText: a file whose first bytes are plain text is NotMedia without MediaInfo
    // reading it (inputs that must be media; a subtitle input would not ask this).
    void start(const QString& path, bool refuseText, Done done);
    void cancel();

    bool busy() const { return run_ != nullptr; }
    QString path() const { return path_; }

  signals:
    // A run began or ended (delivered, cancelled or replaced); busy() tells which.
    void busyChanged(bool busy);

  private:
    struct Run;
    void deliver(const std::shared_ptr<Run>& run, const Inspection& result);

    const MediaInspector& inspector_;
    std::shared_ptr<Run> run_;
    // Runs whose worker may still be going, current or not: the destructor tells them
    // all that this slot is gone, so none posts to it afterwards.
    std::vector<std::shared_ptr<Run>> workers_;
    QString path_;
};

} // namespace corvane

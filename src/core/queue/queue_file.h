#pragma once

#include "mux/mux_setup.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace corvane {

// The queued jobs of a session, kept beside config.ini so the next start can offer
// them back. JSON; each job holds the typed values of its setup, never command text.
namespace queue_file {

inline const QString kFileName = QStringLiteral("queue.json");
// The value of the "format" field: a file without it is someone else's.
inline const QString kFormat = QStringLiteral("corvane-queue");
constexpr int kVersion = 1;
// A queue of hundreds of jobs takes well under a megabyte. A larger file, or a text
// field longer than any path or title, is not this program's: it is refused before it
// is read into memory (a file of 100 MB would take many times that once parsed).
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxFieldChars = 32 * 1024;

// queue.json in the folder of the configuration file.
QString pathBeside(const QString& configPath);

QByteArray serialise(const std::vector<MuxSetup>& jobs);

// A job of the file that cannot be used: its place in the file (from 1) and why.
struct RefusedJob {
    int number = 0;
    QString reason;
};
struct ParsedQueue {
    std::vector<MuxSetup> jobs; // the usable ones, in the file's order
    std::vector<RefusedJob> refused;
};
// nullopt with the reason when the bytes are not a queue of this program's form; a
// queue whose jobs are partly unusable gives the others.
std::optional<ParsedQueue> parseEach(const QByteArray& bytes, QString* why = nullptr);
// The same, all or nothing: nullopt when any job cannot be read.
std::optional<std::vector<MuxSetup>> parse(const QByteArray& bytes, QString* why = nullptr);

// Writes the jobs to a new file beside the old one, reads it back, and only once it
// holds every byte replaces the old one with it: a full disk or a failed write leaves
// the old file whole. No jobs: the file is removed.
bool write(const QString& path, const std::vector<MuxSetup>& jobs, QString* error = nullptr);

struct ReadResult {
    std::vector<MuxSetup> jobs;
    // Set when a file was there but could not be used: why, and where it was moved to
    // (empty when it could not be moved; it then stays and is not written over).
    std::optional<QString> problem;
    QString setAsidePath;
    // Jobs of an otherwise good file that cannot be used. A copy of the whole file is
    // kept at setAsidePath (when it could be made) and the file holds the others.
    std::vector<RefusedJob> refusedJobs;
};
// A missing file reads as no jobs. A damaged or foreign file is moved aside (renamed
// "<name>.invalid-YYYYMMDD-HHMMSS") so that nothing it held is lost or read again.
ReadResult read(const QString& path);

// One program's hold on the queue file of its folder. Only one running program owns
// it (a lock file beside it, let go when the program ends or dies); another one started
// in the same folder neither reads nor writes it, so neither loses the other's jobs.
class Keeper {
  public:
    explicit Keeper(QString path);
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    const QString& path() const { return path_; }
    // Another running program keeps its jobs in this file.
    bool heldElsewhere() const { return heldElsewhere_; }

    // The jobs a former session left; none while another program holds the file. A
    // damaged file that could not be moved aside is never written over afterwards.
    ReadResult read();
    // Keeps the waiting jobs. When they cannot be kept (the file cannot be written, or
    // another program holds it), the old file stays as it was and the first such time
    // returns what to tell the user, with the cause; nullopt otherwise.
    std::optional<QString> save(const std::vector<MuxSetup>& jobs);

  private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool heldElsewhere_ = false;
    bool blocked_ = false;
    bool told_ = false;
};

} // namespace queue_file
} // namespace corvane

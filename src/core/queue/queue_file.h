#pragma once

#include "mux/mux_setup.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The queued jobs of a session, kept beside config.ini so the next start can offer
// them back. JSON; each job holds the typed values of its setup, never command text.
namespace queue_file {

inline const QString kFileName = QStringLiteral("queue.json");
// The value of the "format" field: a file without it is someone else's.
inline const QString kFormat = QStringLiteral("corvane-queue");
constexpr int kVersion = 1;

// queue.json in the folder of the configuration file.
QString pathBeside(const QString& configPath);

QByteArray serialise(const std::vector<MuxSetup>& jobs);
// nullopt with the reason when the bytes are not a queue of this program's form.
std::optional<std::vector<MuxSetup>> parse(const QByteArray& bytes, QString* why = nullptr);

// Writes the jobs through a temporary file that then replaces the old one, so a failed
// or interrupted write leaves the old file whole. No jobs: the file is removed.
bool write(const QString& path, const std::vector<MuxSetup>& jobs, QString* error = nullptr);

struct ReadResult {
    std::vector<MuxSetup> jobs;
    // Set when a file was there but could not be used: why, and where it was moved to
    // (empty when it could not be moved; it then stays and is not written over).
    std::optional<QString> problem;
    QString setAsidePath;
};
// A missing file reads as no jobs. A damaged or foreign file is moved aside (renamed
// "<name>.invalid-YYYYMMDD-HHMMSS") so that nothing it held is lost or read again.
ReadResult read(const QString& path);

} // namespace queue_file
} // namespace corvane

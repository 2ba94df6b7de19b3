#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace corvane::config_file {

// Line end of the settings file on this system.
QString systemLineEnd();

struct ReadResult {
    bool found = false;      // a regular file stands at the path
    bool readable = false;   // ...and it could be read
    QByteArray bytes;        // as read
    QString text;            // decoded with the system's text encoding
    QString readError;       // why a found file could not be read
    int undecodableLine = 0; // first line holding bytes the system encoding cannot read; 0 when none
};

// Reads the file as text in the system's default encoding. A missing path, or a folder
// in place of the file, reads as empty text (found stays false).
ReadResult read(const QString& path);

// Writes the text in the system's default encoding through a temporary file in the same
// folder that then replaces the old file, so a failed or interrupted write leaves the old
// file whole. A file that already holds exactly these bytes is left as it is. Fails when
// a character cannot be written in that encoding or the folder does not exist (it is
// not created).
bool writeSafely(const QString& path, const QString& text, QString* error = nullptr);

// Keeps a copy of the bytes beside the file, as "<name>.invalid-YYYYMMDD-HHMMSS" (with
// "-2", "-3"... when that name is taken; an existing file is never replaced).
// Returns the copy's path, or nothing when it could not be made.
std::optional<QString> keepCopy(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The name a copy of a damaged file beside it is tried under: "<name>.invalid-<when>" at
// the first attempt, then with "-2", "-3"... (attempts count from 1).
QString asideName(const QString& path, const QDateTime& when, int attempt);

} // namespace corvane::config_file

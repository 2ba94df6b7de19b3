#pragma once

#include "preset/preset.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace corvane::preset_file {

// The presets, kept beside config.ini. JSON; each preset holds typed values (language
// codes, milliseconds, flags), never command text.
inline const QString kFileName = QStringLiteral("presets.json");
// The value of the "format" field: a file without it is someone else's.
inline const QString kFormat = QStringLiteral("corvane-presets");
constexpr int kVersion = 1;
// Hundreds of presets take a few hundred kilobytes; a larger file is not this program's.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// presets.json in the folder of the configuration file.
QString pathBeside(const QString& configPath);

QByteArray serialise(const std::vector<Preset>& presets);
// nullopt with the reason when the bytes are not presets of this program's form or any
// preset cannot be used as it stands: the file is taken whole or not at all.
std::optional<std::vector<Preset>> parse(const QByteArray& bytes, QString* why = nullptr);

struct ReadResult {
    std::vector<Preset> presets;
    // Set when a file was there but could not be used: why, and where its bytes were
    // kept ("<name>.invalid-YYYYMMDD-HHMMSS"; empty when no copy could be made, and the
    // file then stays where it is).
    std::optional<QString> problem;
    QString setAsidePath;
};
// A missing file reads as no presets; a damaged or foreign one is set aside.
ReadResult read(const QString& path);

// Writes every preset through a new file that replaces the old one only when whole.
bool write(const QString& path, const std::vector<Preset>& presets, QString* error = nullptr);

} // namespace corvane::preset_file

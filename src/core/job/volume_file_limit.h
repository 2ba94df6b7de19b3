#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace corvane {

// The largest file a volume takes, where its file system sets one below what a large
// video needs (FAT32 and its elders: 4 GiB less one byte).
struct VolumeFileLimit {
    qint64 maxBytes = 0;
    QString fileSystem; // as the user knows it ("FAT32"), for the message; empty if unknown
};

// FAT's limit: a file's size is stored in 32 bits.
inline constexpr qint64 kFatMaxFileBytes = (qint64(1) << 32) - 1;

// The limit of the volume holding `folder`; nullopt when it sets none that matters, or
// it cannot be told (a check that cannot tell never stops a job).
std::optional<VolumeFileLimit> volumeFileLimit(const QString& folder);

} // namespace corvane

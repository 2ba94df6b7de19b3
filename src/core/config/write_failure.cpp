/*
 * Names the likeliest reason a write to path failed by inspecting the target's folder and file
 * system after the failure. It checks, in order, for a missing folder, a read-only or nearly full
 * volume, a folder with the file's name, and an unwritable folder, then falls back to the system's
 * own text.
 */
#include "config/write_failure.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace corvane {

namespace {
// Less room than this is a full disk for any file the program writes beside itself.
constexpr qint64 kNoRoomBytes = 16 * 1024;
} // namespace

QString writeFailureCause(const QString& path, const QString& systemText) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() || !folderInfo.isDir())
        return QStringLiteral("no such folder");
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady()) {
        if (storage.isReadOnly())
            return QStringLiteral("read-only file system");
        // bytesAvailable can be negative when the size is unknown; that case is not taken as a
        // full disk.
        if (storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kNoRoomBytes)
            return QStringLiteral("no space left on device");
    }
    if (file.exists() && file.isDir())
        return QStringLiteral("a folder has the file's name");
    if (!folderInfo.isWritable())
        return QStringLiteral("no permission to write in the folder");
    if (!systemText.isEmpty()) {
        QString text = systemText;
        // Lower-cases the first letter so the system text reads like the fixed phrases.
        text[0] = text.at(0).toLower();
        return text;
    }
    return QStringLiteral("unknown cause");
}

} // namespace corvane

#include "job/volume_file_limit.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <sys/vfs.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace corvane {

std::optional<VolumeFileLimit> volumeFileLimit(const QString& folder) {
#if defined(Q_OS_WIN)
    const std::wstring path = QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdWString();
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH))
        return std::nullopt;
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH))
        return std::nullopt;
    const QString name = QString::fromWCharArray(fileSystem);
    // "FAT", "FAT12", "FAT16", "FAT32"; exFAT and NTFS take files far past 4 GiB.
    if (name.startsWith(QLatin1String("FAT"), Qt::CaseInsensitive))
        return VolumeFileLimit{kFatMaxFileBytes, name};
    return std::nullopt;
#elif defined(Q_OS_LINUX)
    // The file system's type, not pathconf(_PC_FILESIZEBITS): glibc answers 32 bits for
    // every type it has no entry for (tmpfs, overlay, FUSE), which would stop jobs on
    // volumes that take any size.
    struct statfs info {};
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    constexpr decltype(info.f_type) kMsdosMagic = 0x4d44; // vfat and msdos
    if (info.f_type == kMsdosMagic)
        return VolumeFileLimit{kFatMaxFileBytes, QStringLiteral("FAT")};
    return std::nullopt;
#elif defined(Q_OS_UNIX)
    // The bits a signed file size takes on this volume: 33 on FAT (4 GiB less one).
    const long bits = pathconf(QFile::encodeName(folder).constData(), _PC_FILESIZEBITS);
    if (bits > 1 && bits < 40)
        return VolumeFileLimit{(qint64(1) << (bits - 1)) - 1, QString()};
    return std::nullopt;
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

} // namespace corvane

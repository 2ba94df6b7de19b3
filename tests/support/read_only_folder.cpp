#include "support/read_only_folder.h"

#include <QFile>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace corvane::testing {

ReadOnlyFolder::ReadOnlyFolder(QString folder) : folder_(std::move(folder)) {
    const QByteArray path = QFile::encodeName(folder_);
    if (::geteuid() != 0) {
        works_ = QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
        return;
    }
#ifdef Q_OS_LINUX
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return;
    mounted_ = true;
    works_ = ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
#endif
}

ReadOnlyFolder::~ReadOnlyFolder() {
#ifdef Q_OS_LINUX
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
#endif
    if (::geteuid() != 0)
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace corvane::testing

#pragma once

// A folder whose disk can be made full: a small tmpfs mounted on it (as root, where
// mounting is allowed) that fill() then fills to the last byte. Where no tmpfs can be
// mounted, fill() simulates the full disk with a file size limit of this process
// (writes fail with EFBIG). Header-only, so the core tests can use it too.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#endif

namespace corvane::testing {

class FullDisk {
  public:
    // folder must exist and be empty.
    explicit FullDisk(QString folder) : folder_(std::move(folder)) {
#ifdef Q_OS_LINUX
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    ~FullDisk() {
        room();
#ifdef Q_OS_LINUX
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
#endif
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // True when the disk is a real tmpfs; false when fill() only simulates.
    bool real() const {
        return mounted_;
    }

    void fill() {
        if (mounted_) {
            QFile filler(fillerPath());
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            const QByteArray byte(1, 'x');
            while (filler.write(byte) == 1) {
            }
            return;
        }
#ifdef Q_OS_LINUX
        ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        oldXfsz_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = oldLimit_;
        limit.rlim_cur = 0;
        limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
#endif
    }

    // Frees the disk again.
    void room() {
        if (mounted_)
            QFile::remove(fillerPath());
#ifdef Q_OS_LINUX
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            ::signal(SIGXFSZ, oldXfsz_);
            limited_ = false;
        }
#endif
    }

  private:
    QString fillerPath() const {
        return QDir(folder_).filePath(QStringLiteral("filler"));
    }

    QString folder_;
    bool mounted_ = false;
#ifdef Q_OS_LINUX
    bool limited_ = false;
    rlimit oldLimit_{};
    void (*oldXfsz_)(int) = SIG_DFL;
#endif
};

} // namespace corvane::testing

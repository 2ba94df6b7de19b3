// A settings file that cannot be written says why, from what the folder shows.
#include "config/config_store.h"
#include "config/write_failure.h"
#include "config_test_support.h"
#include "support/full_disk.h"

#include <QDir>
#include <gtest/gtest.h>
#include <iostream>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using namespace corvane;
using namespace corvane::testing;

namespace {

// A folder mounted read-only for the life of the object (as root, where allowed).
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(QString folder) : folder_(std::move(folder)) {
#ifdef Q_OS_LINUX
        mounted_ =
            ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
#endif
    }
    ~ReadOnlyFolder() {
#ifdef Q_OS_LINUX
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
#endif
    }
    bool mounted() const {
        return mounted_;
    }

  private:
    QString folder_;
    bool mounted_ = false;
};

TEST(ConfigWriteFailure, EachFailureNamesItsCause) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // No such folder: the configuration lives in a folder nobody made.
    {
        ConfigStore config(dir.filePath(QStringLiteral("missing/Runtime/config.ini")));
        EXPECT_FALSE(config.loadAndComplete());
        EXPECT_EQ(config.lastWriteFailure(), QStringLiteral("no such folder"));
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
    }

    // Read-only file system.
    {
        const QString folder = dir.filePath(QStringLiteral("readonly"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.mounted()) {
            std::cout << "[ note ] no read-only tmpfs could be mounted: that case is not run\n";
        } else {
            ConfigStore config(QDir(folder).filePath(QStringLiteral("config.ini")));
            EXPECT_FALSE(config.loadAndComplete());
            EXPECT_EQ(config.lastWriteFailure(), QStringLiteral("read-only file system"));
        }
    }

    // A full disk: the first write worked, a later save does not.
    {
        const QString folder = dir.filePath(QStringLiteral("full"));
        ASSERT_TRUE(QDir().mkpath(folder));
        FullDisk disk(folder);
        ConfigStore config(QDir(folder).filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.loadAndComplete());
        EXPECT_TRUE(config.lastWriteFailure().isEmpty());
        disk.fill();
        EXPECT_EQ(config.saveAutoClose(QStringLiteral("off")), SaveResult::WriteFailed);
        // Without a real tmpfs the full disk is a file size limit: the system's own words.
        EXPECT_EQ(config.lastWriteFailure(),
                  disk.real() ? QStringLiteral("no space left on device") : QStringLiteral("file too large"));
    }

    // A folder standing where the file should be.
    {
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(QDir().mkpath(path));
        ConfigStore config(path);
        EXPECT_FALSE(config.loadAndComplete());
        EXPECT_EQ(config.lastWriteFailure(), QStringLiteral("a folder has the file's name"));
    }
}

} // namespace

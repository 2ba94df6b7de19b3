/*
 * Checks inputFileRefusal against real entries made in a temporary folder, and builds only where
 * Q_OS_WIN is not defined because it uses POSIX open and mkfifo. Each table row gives a path and
 * either nothing, meaning the path must be taken, or a phrase that the refusal must contain. A
 * path that does not exist is expected to be taken.
 */
#include "util/input_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

#ifndef Q_OS_WIN
TEST(InputFile, OnlyPlainFilesWithNamesThatFindThemAreTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Names are joined as raw bytes to this encoded folder path, so a name that is not UTF-8
    // reaches the file system byte for byte.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    // Creates an empty file with POSIX open. That call takes the byte path as given, with no
    // conversion through QString.
    const auto touch = [&](const QByteArray& name) {
        const int fd = ::open((base + name).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    };
    touch("video.mkv");
    touch("Ünï.mkv");
    touch("latin1 \xe9t\xe9.mkv"); // ISO 8859-1 bytes: no valid UTF-8
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mkv")));
    // A named pipe made with mkfifo, so the check must tell it apart from a plain file without
    // reading it.
    ASSERT_EQ(::mkfifo((base + "pipe.mkv").constData(), 0600), 0);

    struct Case {
        const char* name;
        QString path;
        QString refusalHas; // empty: taken
    };
    const Case cases[] = {
        {"a plain file", dir.filePath(QStringLiteral("video.mkv")), {}},
        {"a plain file with a UTF-8 name", dir.filePath(QStringLiteral("Ünï.mkv")), {}},
        {"a missing file is the reading's to tell", dir.filePath(QStringLiteral("gone.mkv")), {}},
        {"a folder", dir.filePath(QStringLiteral("folder.mkv")), QStringLiteral("is a folder, not a file")},
        {"a named pipe", dir.filePath(QStringLiteral("pipe.mkv")), QStringLiteral("is a named pipe (FIFO)")},
        {"a device", QStringLiteral("/dev/null"), QStringLiteral("\"null\" is a device, not a file")},
        {"a name that is not UTF-8", QFile::decodeName(base + "latin1 \xe9t\xe9.mkv"),
         QStringLiteral("cannot be represented: it is not valid UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = inputFileRefusal(c.path);
        // An empty refusalHas demands an exactly empty refusal. Otherwise only the given phrase is
        // matched, so the rest of the message's wording may change.
        if (c.refusalHas.isEmpty())
            EXPECT_EQ(refusal, QString());
        else
            EXPECT_TRUE(refusal.contains(c.refusalHas)) << refusal.toStdString();
    }
}
#endif

} // namespace
} // namespace corvane

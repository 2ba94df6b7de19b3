/*
 * Decides whether a path can be taken as an input, and words the reason for the user when it
 * cannot. QFileInfo handles missing paths, folders and plain files. On systems other than Windows,
 * stat names the kind of any other entry; otherwise a general "not a regular file" text is used.
 */
#include "util/input_file.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace corvane {

namespace {

QString notAFile(const QString& name, const QString& what) {
    return QStringLiteral("\"%1\" is %2, not a file: choose a file instead.").arg(name, what);
}

} // namespace

QString inputFileRefusal(const QString& path) {
    const QFileInfo info(path);
    // A path with no file name part, such as one ending in a separator, is shown whole.
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    if (!info.exists()) {
        // The system's names are bytes; one that is not valid UTF-8 reaches the program
        // with its bad bytes replaced, and the replaced name names no file.
        if (path.contains(QChar::ReplacementCharacter))
            return QStringLiteral(
                       "The name of \"%1\" cannot be represented: it is not valid UTF-8 text, "
                       "so the file cannot be opened by it.\n\nRename the file and choose it again.")
                .arg(name);
        return {};
    }
    if (info.isDir())
        return notAFile(name, QStringLiteral("a folder"));
    if (info.isFile())
        return {};
#ifndef Q_OS_WIN
    struct stat status {};
    // The absolute path is encoded to the system's bytes for stat. If stat fails, or the kind is
    // none of those tested, the general message below is used.
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) == 0) {
        if (S_ISFIFO(status.st_mode))
            return notAFile(name, QStringLiteral("a named pipe (FIFO)"));
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
            return notAFile(name, QStringLiteral("a device"));
        if (S_ISSOCK(status.st_mode))
            return notAFile(name, QStringLiteral("a socket"));
    }
#endif
    // On Windows this is the only answer for anything that exists but is neither a folder nor a
    // file.
    return QStringLiteral("\"%1\" is not a regular file: choose a file instead.").arg(name);
}

} // namespace corvane

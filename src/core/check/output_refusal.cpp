/*
 * Decides whether a job may start writing its output. outputRefusal tests, in order, that the
 * folder exists, that the encoded name fits the limit nameMax reads for that folder, that the
 * folder is writable, and that the output's outputKey is not among the outputs in use. That last
 * test only matches when whoever fills outputsInUse builds its entries with outputKey too.
 */
#include "check/output_refusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace corvane {

namespace {

// The longest file name the folder's filesystem takes, in bytes.
qint64 nameMax(const QString& folder) {
#ifdef Q_OS_UNIX
    // pathconf gives the limit of the filesystem that holds the folder, and -1 when it fails or
    // sets no limit, so only a positive answer is taken.
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (max > 0)
        return max;
#else
    Q_UNUSED(folder);
#endif
    // Used when the system gives no positive limit, and on systems without pathconf.
    return 255;
}

} // namespace

QString outputKey(const QString& output) {
    // Cleaned before anything is resolved, so "a/./b/../out.mkv" and "a/out.mkv" give one key.
    const QFileInfo info(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
    // An existing file is known by what it is: a link to another job's output is that
    // output.
    if (info.exists()) {
        const QString file = info.canonicalFilePath();
        if (!file.isEmpty())
            return file;
    }
    // A file not yet written has no canonical path, so its folder is resolved instead; when the
    // folder is missing too, the clean absolute path is the key as it stands.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

std::optional<QString> outputRefusal(const QString& output, const QSet<QString>& outputsInUse) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    const QString folder = info.absolutePath();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder of the output \"%1\" does not exist: choose another output.")
            .arg(shown);
    // Counted in the bytes the filesystem stores, not in characters: 200 characters that encode to
    // two bytes each make 400 bytes, refused at a limit of 255.
    const qint64 bytes = QFile::encodeName(info.fileName()).size();
    const qint64 max = nameMax(folder);
    if (bytes > max)
        return QStringLiteral(
                   "The output name \"%1\" is %2 bytes long, and the folder \"%3\" takes names of at "
                   "most %4 bytes: choose a shorter name.")
            .arg(info.fileName())
            .arg(bytes)
            .arg(shownFolder)
            .arg(max);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("The folder \"%1\" cannot be written to: choose another folder for the output.")
            .arg(shownFolder);
    // Tested last, so the key is only built for an output that could otherwise be written.
    if (outputsInUse.contains(outputKey(output)))
        return QStringLiteral("Another job is already writing \"%1\": wait for it to end or choose another "
                              "output.")
            .arg(shown);
    return std::nullopt;
}

} // namespace corvane

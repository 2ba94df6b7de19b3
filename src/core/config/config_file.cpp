#include "config/config_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace corvane::config_file {

namespace {

// Line number (1-based) of the first line whose bytes the system encoding cannot read.
int firstUndecodableLine(const QByteArray& bytes) {
    qsizetype start = 0;
    int line = 1;
    while (start <= bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        QStringDecoder decoder(QStringConverter::System);
        const QString ignored = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        if (decoder.hasError())
            return line;
        if (end >= bytes.size())
            break;
        end += (bytes.at(end) == '\r' && end + 1 < bytes.size() && bytes.at(end + 1) == '\n') ? 2 : 1;
        start = end;
        ++line;
    }
    return 0;
}

} // namespace

QString systemLineEnd() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

ReadResult read(const QString& path) {
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return result;
    result.found = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.readError = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.readError = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.readable = true;
    QStringDecoder decoder(QStringConverter::System);
    result.text = decoder.decode(result.bytes);
    if (decoder.hasError())
        result.undecodableLine = std::max(1, firstUndecodableLine(result.bytes));
    return result;
}

bool writeSafely(const QString& path, const QString& text, QString* error) {
    QStringEncoder encoder(QStringConverter::System);
    const QByteArray data = encoder.encode(text);
    if (encoder.hasError()) {
        if (error)
            *error = QStringLiteral("the settings hold characters the system's text encoding cannot write");
        return false;
    }
    // The program completes and saves its settings on every start; a file that already
    // holds these bytes is left alone rather than replaced and synced to disk, which
    // the window would otherwise wait for each time it opens.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == data.size() && current.readAll() == data)
        return true;
    current.close();
    QSaveFile file(path);
    // Unbuffered: a full disk fails the write itself. A buffered write only fails when
    // the buffer is flushed on commit, and that failure does not stop the commit from
    // renaming the short temporary file over the settings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError ||
        file.size() != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString asideName(const QString& path, const QDateTime& when, int attempt) {
    const QString base =
        path + QStringLiteral(".invalid-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
}

std::optional<QString> keepCopy(const QString& path, const QByteArray& bytes, QString* error) {
    const QDateTime now = QDateTime::currentDateTime();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate = asideName(path, now, attempt);
        QFile copy(candidate);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(candidate))
                continue; // an earlier copy: never replaced
            if (error)
                *error = copy.errorString();
            return std::nullopt;
        }
        if (copy.write(bytes) != bytes.size() || !copy.flush()) {
            if (error)
                *error = copy.errorString();
            copy.close();
            copy.remove();
            return std::nullopt;
        }
        copy.close();
        // The copy is as private as the file it keeps.
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        if (permissions)
            copy.setPermissions(permissions);
        if (copy.error() != QFileDevice::NoError) {
            if (error)
                *error = copy.errorString();
            copy.remove();
            return std::nullopt;
        }
        return candidate;
    }
    if (error)
        *error = QStringLiteral("no free name for a copy beside the file");
    return std::nullopt;
}

} // namespace corvane::config_file

/*
 * Helpers for paths and tool programs. Extensions are found by one private routine shared by
 * lastExtension and baseNameWithoutLastExtension, which treats '/' and '\' as separators on every
 * system. Also includes the text of the unsupported-file box and a window centring rule.
 */
#include "util/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

QString normalisedPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString quotedPath(const QString& path) {
    return QLatin1Char('"') + normalisedPath(path) + QLatin1Char('"');
}

// Every quote is removed, including any inside the path, not only the surrounding pair.
QString toolProgram(const QString& storedToolPath) {
    QString program = storedToolPath;
    program.remove(QLatin1Char('"'));
    return program;
}

QString absoluteToolPath(const QString& program) {
    if (program.isEmpty())
        return program;
    // Only a name with no separator is searched for on the PATH. If the search finds nothing, the
    // name is taken relative to the current folder instead.
    const bool bareName = !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'));
    if (bareName) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            return normalisedPath(found);
    }
    return normalisedPath(QFileInfo(program).absoluteFilePath());
}

namespace {
// Index where the file name starts, after the last separator of either kind.
qsizetype fileNameStart(const QString& path) {
    // lastIndexOf gives -1 when there is no separator, so the name then starts at 0.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash + 1;
}

// Index of the dot that starts the last extension, or -1.
qsizetype extensionDot(const QString& path) {
    const qsizetype start = fileNameStart(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Returns -1 when the last dot is outside the file name or is its first character: for
    // "a.b/c", start is 4 and the dot is at 1.
    if (dot <= start)
        return -1;
    // Leading dots of a file name start no extension (".profile", "..x").
    for (qsizetype i = start; i < dot; ++i)
        if (path.at(i) != QLatin1Char('.'))
            return dot;
    return -1;
}
} // namespace

QString lastExtension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString baseNameWithoutLastExtension(const QString& path) {
    const qsizetype start = fileNameStart(path);
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path.mid(start) : path.mid(start, dot - start);
}

bool hasAcceptedExtension(const QString& path, const QStringList& extensions) {
    // This is a plain suffix test, so each listed extension is expected to carry its dot.
    for (const QString& ext : extensions)
        if (path.endsWith(ext, Qt::CaseInsensitive))
            return true;
    return false;
}

QString unsupportedFileMessage(const QString& path) {
    return QStringLiteral("Try Again With a Supported File Type!\n\n"
                          "If this is a file that should be supported, please let me know.\n\n"
                          "Unsupported file extension \"%1\"")
        .arg(lastExtension(path));
}

QPoint centredPosition(const QSize& screen, const QSize& window) {
    // int() of a float truncates toward zero, as the placement rule asks.
    const int x = static_cast<int>(screen.width() / 2.0 - window.width() / 2.0);
    const int y = static_cast<int>(screen.height() / 2.0 - window.height() / 2.0);
    return {x, y};
}

} // namespace corvane

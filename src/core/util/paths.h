#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace corvane {

// The operating system's own form of a path (back-slashes on Windows).
QString normalisedPath(const QString& path);

// A normalised path between double quotes.
QString quotedPath(const QString& path);

// The program a stored tool path names: the stored text (quoted when the program set
// it) with every double quote removed, as an argument vector wants it.
QString toolProgram(const QString& storedToolPath);

// The absolute path of a tool's program (as toolProgram gives it): a relative path
// taken from the current folder, a bare name looked up on the PATH; normalised.
QString absoluteToolPath(const QString& program);

// The path's last extension with its dot ("" when there is none), as Python's
// os.path.splitext gives it: leading dots of the file name do not start an extension.
QString lastExtension(const QString& path);

// The file name of the path without its last extension.
QString baseNameWithoutLastExtension(const QString& path);

// True when the path ends with one of the extensions, compared letter for letter.
bool hasAcceptedExtension(const QString& path, const QStringList& extensions);

// The body of the "Input Not Supported" information box for a refused path.
QString unsupportedFileMessage(const QString& path);
inline const char* const kUnsupportedFileTitle = "Input Not Supported";

// Top-left corner that centres a window of the given size on the screen; the
// fractions are dropped toward zero.
QPoint centredPosition(const QSize& screen, const QSize& window);

} // namespace corvane

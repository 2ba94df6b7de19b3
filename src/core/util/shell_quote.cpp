#include "util/shell_quote.h"

#include <algorithm>

namespace corvane {

namespace {

bool harmlessForPosix(QChar c) {
    if (c.unicode() >= 128)
        return false;
    return c.isLetterOrNumber() || QStringLiteral("@%+=:,./_-").contains(c);
}

QString quotePosix(const QString& argument) {
    // A leading "-" is no shell matter: the program sees the same argument either way.
    if (!argument.isEmpty() && std::all_of(argument.begin(), argument.end(), harmlessForPosix))
        return argument;
    QString quoted = QStringLiteral("'");
    for (const QChar c : argument) {
        if (c == QLatin1Char('\''))
            quoted += QStringLiteral("'\\''");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

// How a Windows program's start-up code splits its command line back into arguments.
QString quoteForArgumentSplitting(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
            quoted += c;
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
            quoted += c;
        }
        backslashes = 0;
    }
    // Back-slashes before the closing quote would escape it.
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
}

QString escapeForCmd(const QString& text) {
    static const QString kSpecial = QStringLiteral("()%!^\"<>&|");
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (kSpecial.contains(c))
            escaped += QLatin1Char('^');
        escaped += c;
    }
    return escaped;
}

} // namespace

ShellKind nativeShell() {
#ifdef Q_OS_WIN
    return ShellKind::WindowsCmd;
#else
    return ShellKind::Posix;
#endif
}

QString quoteShellArgument(const QString& argument, ShellKind shell) {
    if (shell == ShellKind::Posix)
        return quotePosix(argument);
    return escapeForCmd(quoteForArgumentSplitting(argument));
}

QString shellCommandLine(const QString& program, const QStringList& arguments, ShellKind shell) {
    // cmd.exe finds the program to start by its own reading of the first word, which
    // needs real quotes around a path with blanks; a Windows path holds no quote.
    QStringList words{shell == ShellKind::Posix ? quotePosix(program)
                                                : QLatin1Char('"') + program + QLatin1Char('"')};
    for (const QString& argument : arguments)
        words.append(quoteShellArgument(argument, shell));
    return words.join(QLatin1Char(' '));
}

} // namespace corvane

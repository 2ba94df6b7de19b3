#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The shells a copied command can be written for.
enum class ShellKind {
    Posix,      // sh, bash, zsh: Linux and macOS terminals
    WindowsCmd, // cmd.exe, starting a program that splits its command line the usual way
};

// The shell of the system the program runs on.
ShellKind nativeShell();

// One argument written so the shell hands it over unchanged. POSIX: the text itself
// when it holds only harmless characters, otherwise between single quotes, each
// single quote written as '\''. cmd.exe: double quotes with back-slashes doubled
// before a quote and quotes escaped as \" (how programs split their command line),
// then every character cmd.exe itself acts on (quotes included) escaped with a caret,
// so that no variable, redirection or command separator takes effect.
QString quoteShellArgument(const QString& argument, ShellKind shell);

// The program and its arguments as one line for that shell. For cmd.exe the program
// stands between plain double quotes, which is how cmd.exe recognises a path with
// blanks; a Windows path cannot hold a double quote, and one holding "%" would need
// more than any quoting can give.
QString shellCommandLine(const QString& program, const QStringList& arguments, ShellKind shell);

} // namespace corvane

#include "platform/terminal.h"

#include "platform/process_tree.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
#include "util/shell_quote.h"

#include <windows.h>
#else
#include <QStandardPaths>
#endif

namespace corvane {

namespace {

// Starts the terminal as a child the program follows (not detached): the program's
// exit and reset end it, with the tool in it.
QProcess* startTerminal(QProcess* process, const QString& name, QString* error) {
    process->setWorkingDirectory(QDir::currentPath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    runInOwnProcessGroup(*process);
    process->start();
    if (!process->waitForStarted()) {
        if (error)
            *error = QStringLiteral("%1 could not be started: %2").arg(name, process->errorString());
        delete process;
        return nullptr;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return process;
}

} // namespace

#ifdef Q_OS_WIN

QProcess* runInVisibleTerminal(const QString& program, const QStringList& arguments, QObject* owner,
                               QString* error) {
    // The same line the program shows for cmd.exe: every argument quoted for the tool's
    // own splitting and every character cmd.exe acts on escaped.
    const QString line =
        shellCommandLine(QDir::toNativeSeparators(program), arguments, ShellKind::WindowsCmd);

    auto* console = new QProcess(owner);
    console->setProgram(QStringLiteral("cmd.exe"));
    // "/k" keeps the console open after the tool ends, so its last words stay readable.
    // "/s" with quotes around the whole line: cmd.exe takes off exactly those two and
    // keeps the line as it is, whatever quotes it holds (without /s a line starting
    // with a quote may lose its first and last quote).
    console->setNativeArguments(QStringLiteral("/s /k \"") + line + QLatin1Char('"'));
    console->setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags &= ~DWORD(CREATE_NO_WINDOW);
        args->flags |= CREATE_NEW_CONSOLE;
    });
    return startTerminal(console, QStringLiteral("cmd.exe"), error);
}

#else

namespace {

// Runs the tool from its positional parameters, which the shell passes on as they are
// and never parses, then waits for Enter so the output stays readable.
const char* const kHoldScript =
    "\"$@\"\n"
    "status=$?\n"
    "printf '\\n[exit code %s] Press Enter to close this window.\\n' \"$status\"\n"
    "read -r _\n";

} // namespace

QProcess* runInVisibleTerminal(const QString& program, const QStringList& arguments, QObject* owner,
                               QString* error) {
    QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (terminal.isEmpty())
        terminal = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    if (terminal.isEmpty()) {
        if (error)
            *error = QStringLiteral("No terminal program was found (x-terminal-emulator or xterm).");
        return nullptr;
    }

    // "-e" followed by the command as separate words: the form both xterm and Debian's
    // x-terminal-emulator take.
    QStringList terminalArguments{QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                                  QStringLiteral("-c"), QString::fromLatin1(kHoldScript),
                                  QStringLiteral("sh"), program};
    terminalArguments += arguments;

    auto* process = new QProcess(owner);
    process->setProgram(terminal);
    process->setArguments(terminalArguments);
    return startTerminal(process, terminal, error);
}

#endif

} // namespace corvane

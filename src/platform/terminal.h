#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QProcess;

namespace corvane {

// Opens a visible terminal that runs the program with the arguments (no shell
// interprets them) and stays open after it ends. On Linux x-terminal-emulator, else
// xterm. Returns the terminal's process, a child of owner that deletes itself once the
// terminal has closed, so the program can end it with its tree; nothing, with the
// reason in *error, when no terminal can be started.
QProcess* runInVisibleTerminal(const QString& program, const QStringList& arguments, QObject* owner,
                               QString* error);

} // namespace corvane

#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// Opens a visible terminal that runs the program with the arguments (no shell
// interprets them) and stays open after it ends. On Linux x-terminal-emulator, else
// xterm. Returns false, with the reason in *error, when no terminal can be started.
bool runInVisibleTerminal(const QString& program, const QStringList& arguments, QString* error);

} // namespace corvane

#pragma once

#include <QString>

namespace corvane {

// Why a path chosen as an input (a field, a drop, the command line) cannot be taken,
// in words for the user; empty when it can. Only plain files are inputs: a folder, a
// named pipe (read once, as something writes it, and maybe never ending), a device or a
// socket is refused by what it is, and so is a name this system cannot represent (bytes
// that are not valid UTF-8 arrive here replaced, so the name no longer finds the file).
// A missing file is left to the reading, which tells it as unreadable.
QString inputFileRefusal(const QString& path);

} // namespace corvane

#pragma once

#include <QString>

namespace corvane {

// Why a file could not be written at path, in words a user acts on: "read-only file
// system", "no space left on device", "no such folder", "no permission to write in
// the folder"; otherwise the system's own text (systemText), or "unknown cause".
// Found by looking at the folder after the failure, so it does not depend on which
// call failed or on an error number that a later call may have replaced.
QString writeFailureCause(const QString& path, const QString& systemText = QString());

} // namespace corvane

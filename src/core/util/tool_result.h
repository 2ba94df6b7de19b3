#pragma once

#include <QString>

namespace corvane {

// How a blocking tool run ended.
struct ToolResult {
    bool started = false;
    bool crashed = false;
    int exitCode = -1;
    QString output;    // standard output and error, merged
    QString errorText; // why it could not start, when it did not
    bool ok() const { return started && !crashed && exitCode == 0; }
};

} // namespace corvane

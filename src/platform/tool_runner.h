#pragma once

#include <QString>
#include <QStringList>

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

// Runs a tool to its end with an argument vector (no shell), standard input from the
// null device. Used by the chapter import and the chapter extraction window.
class ToolRunner {
  public:
    virtual ~ToolRunner() = default;
    virtual ToolResult run(const QString& program, const QStringList& arguments) = 0;
};

// The real one: waits for the child while the event loop keeps painting (user input
// is held back meanwhile), so the window never freezes without feedback.
class ProcessToolRunner : public ToolRunner {
  public:
    ToolResult run(const QString& program, const QStringList& arguments) override;
};

} // namespace corvane

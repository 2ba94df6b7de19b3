#pragma once

#include "util/tool_result.h"

#include <QString>
#include <QStringList>

namespace corvane {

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

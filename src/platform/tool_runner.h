#pragma once

#include "util/tool_result.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace corvane {

// A tool run under way. Destroying the handle stops the run (the tool's process tree is
// ended, with time to clean up) and guarantees that its end is never reported.
class ToolRunHandle {
  public:
    virtual ~ToolRunHandle() = default;
};

// Runs a tool with an argument vector (no shell), standard input from the null device.
// Used by the chapter import and the chapter extraction window.
class ToolRunner {
  public:
    using Done = std::function<void(const ToolResult&)>;

    virtual ~ToolRunner() = default;
    // Runs the tool to its end and waits: for workers and tests, never a window's thread.
    virtual ToolResult run(const QString& program, const QStringList& arguments) = 0;
    // Starts the tool and returns at once; done gets the result on context's thread,
    // unless context or the handle is gone by then. This one runs run() on a worker.
    virtual std::unique_ptr<ToolRunHandle> start(const QString& program, const QStringList& arguments,
                                                 QObject* context, Done done);
};

class ProcessTrees;

// The real one: a child process with its own process group, ended with this program.
// A run whose handle goes is ended through the process trees given (the program's
// one JobRegistry's), or through trees of the runner's own.
class ProcessToolRunner : public ToolRunner {
  public:
    ProcessToolRunner();
    explicit ProcessToolRunner(ProcessTrees& trees);
    ~ProcessToolRunner() override;
    ProcessToolRunner(const ProcessToolRunner&) = delete;
    ProcessToolRunner& operator=(const ProcessToolRunner&) = delete;

    ToolResult run(const QString& program, const QStringList& arguments) override;
    // The process runs beside the caller's event loop; no thread waits for it.
    std::unique_ptr<ToolRunHandle> start(const QString& program, const QStringList& arguments,
                                         QObject* context, Done done) override;

  private:
    std::unique_ptr<ProcessTrees> ownTrees_;
    ProcessTrees& trees_;
};

} // namespace corvane

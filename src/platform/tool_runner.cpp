#include "platform/tool_runner.h"

#include "platform/process_tree.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>

namespace corvane {

namespace {

void prepare(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that asks a question must not wait for an answer nobody can type.
    process.setStandardInputFile(QProcess::nullDevice());
    // Ended with this program should it die meanwhile.
    runInOwnProcessGroup(process);
}

ToolResult resultOf(QProcess& process, bool failedToStart) {
    ToolResult result;
    if (failedToStart) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The default start(): run() on a worker, the result handed back through a future
// that the caller's thread watches. Destroying the watcher drops the result.
class WorkerRun : public ToolRunHandle {
  public:
    QFutureWatcher<ToolResult> watcher;
};

// A child process followed from the caller's thread. It outlives its handle while the
// tool is being ended, so the tool gets its time to clean up, then deletes itself.
class ProcessRun : public QObject {
  public:
    ProcessRun(const QString& program, const QStringList& arguments, QObject* context, ToolRunner::Done done,
               ProcessTrees& trees)
        : trees_(trees), context_(context), done_(std::move(done)) {
        prepare(process_, program, arguments);
        connect(&process_, &QProcess::finished, this, [this] { end(false); });
        connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // A crash or read error is followed by finished(); a failed start is not.
            if (error == QProcess::FailedToStart)
                end(true);
        });
    }
    void start() { process_.start(QIODevice::ReadOnly); }
    void abandon() {
        done_ = nullptr;
        if (process_.state() == QProcess::NotRunning) {
            deleteLater();
            return;
        }
        trees_.end(process_.processId());
    }

  private:
    void end(bool failedToStart) {
        if (ended_)
            return;
        ended_ = true;
        if (done_ && context_) {
            const ToolResult result = resultOf(process_, failedToStart);
            const ToolRunner::Done done = std::move(done_);
            done_ = nullptr;
            done(result);
        }
        if (abandoned_)
            deleteLater();
    }

    friend class ProcessRunHandle;
    ProcessTrees& trees_;
    QProcess process_;
    QPointer<QObject> context_;
    ToolRunner::Done done_;
    bool ended_ = false;
    bool abandoned_ = false;
};

class ProcessRunHandle : public ToolRunHandle {
  public:
    explicit ProcessRunHandle(ProcessRun* run) : run_(run) {}
    ~ProcessRunHandle() override {
        if (!run_)
            return;
        run_->abandoned_ = true;
        if (run_->ended_)
            run_->deleteLater();
        else
            run_->abandon();
    }

  private:
    QPointer<ProcessRun> run_;
};

} // namespace

std::unique_ptr<ToolRunHandle> ToolRunner::start(const QString& program, const QStringList& arguments,
                                                 QObject* context, Done done) {
    auto handle = std::make_unique<WorkerRun>();
    auto promise = std::make_shared<QPromise<ToolResult>>();
    QObject::connect(&handle->watcher, &QFutureWatcherBase::finished, context,
                     [watcher = &handle->watcher, done] {
                         if (done && watcher->future().resultCount() > 0)
                             done(watcher->result());
                     });
    handle->watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([this, program, arguments, promise] {
        promise->addResult(run(program, arguments));
        promise->finish();
    });
    return handle;
}

ProcessToolRunner::ProcessToolRunner() : ownTrees_(std::make_unique<ProcessTrees>()), trees_(*ownTrees_) {}

ProcessToolRunner::ProcessToolRunner(ProcessTrees& trees) : trees_(trees) {}

ProcessToolRunner::~ProcessToolRunner() = default;

ToolResult ProcessToolRunner::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    prepare(process, program, arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return resultOf(process, true);
    process.waitForFinished(-1);
    return resultOf(process, false);
}

std::unique_ptr<ToolRunHandle> ProcessToolRunner::start(const QString& program, const QStringList& arguments,
                                                        QObject* context, Done done) {
    auto* run = new ProcessRun(program, arguments, context, std::move(done), trees_);
    auto handle = std::make_unique<ProcessRunHandle>(run);
    run->start();
    return handle;
}

} // namespace corvane

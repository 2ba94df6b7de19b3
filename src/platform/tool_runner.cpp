#include "platform/tool_runner.h"

#include "platform/process_tree.h"

#include <QEventLoop>
#include <QProcess>

namespace corvane {

ToolResult ProcessToolRunner::run(const QString& program, const QStringList& arguments) {
    ToolResult result;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that asks a question must not wait for an answer nobody can type.
    process.setStandardInputFile(QProcess::nullDevice());
    // Ended with this program should it die meanwhile.
    runInOwnProcessGroup(process);

    // A nested loop rather than waitForFinished: the windows keep painting while the
    // tool runs, and clicks and keys are held back until it ends.
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });

    process.start(QIODevice::ReadOnly);
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (failedToStart || process.error() == QProcess::FailedToStart) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

} // namespace corvane

#include "job/job.h"

#include <QFileInfo>

namespace corvane {

QString Job::videoName() const {
    return setup.videoInput ? QFileInfo(*setup.videoInput).fileName() : QString();
}

QString Job::outputPath() const {
    // The file the command writes (its last argument, after "-new"): the one every rule
    // must judge, even where a stored setup's output field says something else.
    if (command.ok() && command.arguments.size() >= 2)
        return command.arguments.last();
    return setup.output.value_or(QString());
}

Job Job::form(const QString& toolPath, MuxSetup setup) {
    Job job;
    job.command = MuxCommand::form(toolPath, setup);
    job.setup = std::move(setup);
    return job;
}

} // namespace corvane

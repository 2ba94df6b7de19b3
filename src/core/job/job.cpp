#include "job/job.h"

#include <QFileInfo>

namespace corvane {

QString Job::videoName() const {
    return setup.videoInput ? QFileInfo(*setup.videoInput).fileName() : QString();
}

QString Job::outputPath() const {
    return setup.output.value_or(QString());
}

Job Job::form(const QString& toolPath, MuxSetup setup) {
    Job job;
    job.command = MuxCommand::form(toolPath, setup);
    job.setup = std::move(setup);
    return job;
}

} // namespace corvane

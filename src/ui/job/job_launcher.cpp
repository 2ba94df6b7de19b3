#include "ui/job/job_launcher.h"

namespace corvane {

JobLauncher::JobLauncher(Services& services, JobHost& host, SharedSetting& autoCloseWindow, QObject* parent)
    : QObject(parent), services_(services), host_(host), autoCloseWindow_(autoCloseWindow)
{
}

JobLauncher::~JobLauncher() = default;

void JobLauncher::checkForExistingOutput() {}

} // namespace corvane

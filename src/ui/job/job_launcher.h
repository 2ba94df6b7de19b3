#pragma once

#include "ui/common/job_host.h"
#include "ui/common/services.h"
#include "ui/common/shared_setting.h"

#include <QObject>

namespace corvane {

// "Start Job": checks the output and the inputs, then runs the mux with a progress
// window (or in a visible terminal in debug mode). Any number of jobs may run at once.
class JobLauncher : public QObject {
    Q_OBJECT
public:
    JobLauncher(Services& services, JobHost& host, SharedSetting& autoCloseWindow, QObject* parent = nullptr);
    ~JobLauncher() override;

    // The "Start Job" button.
    void checkForExistingOutput();

private:
    Services& services_;
    JobHost& host_;
    SharedSetting& autoCloseWindow_;
};

} // namespace corvane

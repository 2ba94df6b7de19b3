#pragma once

#include "mux/mux_setup.h"

#include <QString>

class QWidget;

namespace corvane {

// What the job runner and the command viewer read from, and ask of, the main window.
class JobHost {
  public:
    virtual ~JobHost() = default;
    virtual QWidget* hostWindow() = 0;
    virtual const MuxSetup& muxSetup() const = 0;
    // The MP4Box tool path as stored (quotes included).
    virtual QString mp4boxPath() const = 0;
    // The Options menu's shell choice: "Default", "Debug" or anything else.
    virtual QString shellOption() const = 0;
    // The Output frame's save dialog (the "Output" button).
    virtual void chooseOutput() = 0;
    // File > Clear Inputs.
    virtual void clearInputs() = 0;
    // A job's "Edit Setup": its setup back into the window's every frame and field.
    virtual void editSetup(const MuxSetup& setup) = 0;
};

} // namespace corvane

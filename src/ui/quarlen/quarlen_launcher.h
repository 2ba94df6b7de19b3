#pragma once

#include "extraction/demux_setup.h"
#include "ui/common/services.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

// Tools > Quarlen: one chapter extraction window at a time; its setup is kept between
// openings while its controls start fresh.
class QuarlenLauncher : public QObject {
    Q_OBJECT
  public:
    QuarlenLauncher(Services& services, QWidget* mainWindow, QObject* parent = nullptr);
    ~QuarlenLauncher() override;

    // Raises the open window, or creates one.
    void launch();
    // The open window, if any (for tests).
    QWidget* window() const;
    // What the window works on, kept between openings.
    const DemuxSetup& setup() const { return setup_; }

  private:
    Services& services_;
    QWidget* mainWindow_;
    QPointer<QWidget> window_;
    DemuxSetup setup_;
};

} // namespace corvane

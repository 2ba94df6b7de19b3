#include "ui/quarlen/quarlen_launcher.h"

#include <QWidget>

namespace corvane {

QuarlenLauncher::QuarlenLauncher(Services& services, QWidget* mainWindow, QObject* parent)
    : QObject(parent), services_(services), mainWindow_(mainWindow)
{
}

QuarlenLauncher::~QuarlenLauncher() = default;

void QuarlenLauncher::launch() {}

QWidget* QuarlenLauncher::window() const { return window_; }

} // namespace corvane

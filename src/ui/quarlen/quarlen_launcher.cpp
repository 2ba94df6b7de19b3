#include "ui/quarlen/quarlen_launcher.h"

#include "config/config_store.h"
#include "platform/included_tools.h"
#include "ui/quarlen/quarlen_window.h"
#include "util/paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace corvane {

QuarlenLauncher::QuarlenLauncher(Services& services, QWidget* mainWindow, QObject* parent)
    : QObject(parent), services_(services), mainWindow_(mainWindow) {}

QuarlenLauncher::~QuarlenLauncher() {
    // The window refers to the setup held here; it must not outlive it.
    delete window_.data();
}

void QuarlenLauncher::launch() {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }

    // The tool paths are read from the file each time, so a path changed in the
    // Options menu since the last opening is used.
    auto* window = new QuarlenWindow(services_, setup_,
                                     ConfigStore::readToolPaths(services_.config.filePath()), mainWindow_);
    makeDpiAware();
    const QScreen* screen =
        mainWindow_ && mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(centredPosition(screen->size(), QSize(QuarlenWindow::kWidth, QuarlenWindow::kHeight)));
    window_ = window;
    window->show();
    window->activateWindow();
}

QWidget* QuarlenLauncher::window() const {
    return window_;
}

} // namespace corvane

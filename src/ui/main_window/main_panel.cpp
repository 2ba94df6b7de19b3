#include "ui/main_window/main_panel.h"

namespace corvane {

MainPanel::MainPanel(Services& services, std::function<QString()> mp4boxPath, QWidget* parent)
    : QWidget(parent), services_(services), mp4boxPath_(std::move(mp4boxPath))
{
}

MainPanel::~MainPanel() = default;

MuxChoices MainPanel::muxChoices() const { return {}; }

void MainPanel::clearInputs() {}

void MainPanel::outputButtonCommands() {}

QString MainPanel::statusText() const { return {}; }

} // namespace corvane

#include "ui/command_viewer/command_viewer.h"

#include "mux/mux_command.h"
#include "ui/command_viewer/command_window.h"

namespace corvane {

CommandViewer::CommandViewer(JobHost& host, QObject* parent) : QObject(parent), host_(host) {}

CommandViewer::~CommandViewer() {
    delete window_;
}

void CommandViewer::viewCommand() {
    const MuxCommand command = MuxCommand::form(host_.mp4boxPath(), host_.muxSetup());
    // An input that cannot go into the command shows nothing: "Start Job" names it.
    if (!command.ok())
        return;

    auto* window = static_cast<CommandWindow*>(window_.data());
    if (!window) {
        window = new CommandWindow(host_.hostWindow());
        window_ = window;
        window->setCommand(command.viewForm);
        window->adjustSize();
    } else {
        window->setCommand(command.viewForm);
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QWidget* CommandViewer::window() const {
    return window_;
}

} // namespace corvane

#include "ui/command_viewer/command_viewer.h"

#include "mux/mux_command.h"
#include "ui/command_viewer/command_window.h"
#include "util/paths.h"
#include "util/shell_quote.h"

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

    // What runs is the argument vector; the shell form quotes exactly that, with the
    // tool's absolute path so it runs from any folder.
    const QString shellCommand =
        shellCommandLine(absoluteToolPath(command.program), command.arguments, nativeShell());
    auto* window = static_cast<CommandWindow*>(window_.data());
    if (!window) {
        window = new CommandWindow(host_.hostWindow());
        window_ = window;
        window->setCommand(command.viewForm, shellCommand);
        window->adjustSize();
    } else {
        window->setCommand(command.viewForm, shellCommand);
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QWidget* CommandViewer::window() const {
    return window_;
}

} // namespace corvane

#include "ui/command_viewer/command_viewer.h"

#include <QWidget>

namespace corvane {

CommandViewer::CommandViewer(JobHost& host, QObject* parent) : QObject(parent), host_(host) {}

CommandViewer::~CommandViewer() { delete window_; }

void CommandViewer::viewCommand() {}

QWidget* CommandViewer::window() const { return window_; }

} // namespace corvane

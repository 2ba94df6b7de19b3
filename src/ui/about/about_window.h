#pragma once

class QWidget;

namespace corvane {

// Help > About: a new window at every call. Returns it (for tests).
QWidget* openAboutWindow(QWidget* parent);

} // namespace corvane

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace corvane::testing {

// Drops onto a control the way a user's drop arrives: drag enter, drag move and drop
// are sent to the control's top-level window at the control's centre, so Qt itself
// picks the widget that receives them (a disabled control receives none). Sending
// the events to the control directly would pass where a user's drop fails.
// The window must be shown. Returns whether the drop was accepted.
bool dropFiles(QWidget* control, const QStringList& localPaths);
// A drop of plain text (no file addresses).
bool dropText(QWidget* control, const QString& text);

} // namespace corvane::testing

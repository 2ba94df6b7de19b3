#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace corvane::widget_helpers {

// Width of n average characters of the widget's font, the way character widths of
// entries and buttons are given.
int characterWidth(const QWidget* widget, int characters);

// Read-only fields are disabled; the program enables one, replaces its text and
// disables it again.
void setReadOnlyText(QLineEdit* field, const QString& text);

} // namespace corvane::widget_helpers

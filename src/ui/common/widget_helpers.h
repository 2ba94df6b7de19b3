#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace corvane::widget_helpers {

// Width of n average characters of the widget's font, the way character widths of
// entries and buttons are given.
int characterWidth(const QWidget* widget, int characters);

// Read-only fields are disabled; the program enables one, replaces its text and
// disables it again.
void setReadOnlyText(QLineEdit* field, const QString& text);

// A label whose text changes while the user works (a status bar, a step counter):
// its role stays in the accessible description, and the accessible name follows the
// text (the role while it is empty), with a change notification, so assistive
// technology reads what it shows.
void makeLiveLabel(QLabel* label, const QString& role);
void setLiveText(QLabel* label, const QString& text);

} // namespace corvane::widget_helpers

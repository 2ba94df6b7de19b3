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

// A button's or menu entry's text with its keyboard mnemonic: the "&" Qt reads goes
// before the letter the program chose for that text (the first letter otherwise), so
// the text shown stays the same and Alt with the underlined letter presses it.
QString withMnemonic(const QString& text);
// The text as shown and read out, without the mnemonic marks.
QString withoutMnemonic(const QString& text);
void setLiveText(QLabel* label, const QString& text);

} // namespace corvane::widget_helpers

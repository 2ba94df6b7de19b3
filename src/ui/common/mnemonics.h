#pragma once

#include <QChar>
#include <QList>
#include <QSet>

class QMenuBar;
class QWidget;

namespace corvane::mnemonics {

// The letters a window's menu bar answers to with Alt (its menus' marked letters),
// lower-cased.
QSet<QChar> menuBarLetters(const QMenuBar* bar);

// Gives every control of `controls` (in reading order) a letter of its own where one is
// free: push buttons first, then check boxes, then the labels that name a control
// (their buddies). A text keeps its words; only the "&" before the letter moves. Two
// controls may share a letter only when they are never shown together (different pages
// of one notebook). Letters in `taken` (the menu bar's) are left alone, and a control
// whose letters are all taken gets none rather than one that would clash.
void assign(const QList<QWidget*>& controls, const QSet<QChar>& taken);

} // namespace corvane::mnemonics

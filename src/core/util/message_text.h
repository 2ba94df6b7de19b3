#pragma once

#include <QString>

namespace corvane {

// Outside text (a tool's output, a line of a file) made fit for a message box: control
// characters other than line ends and tabs (a NUL above all, which would end the text
// for some readers) become U+FFFD, and the text is cut after maxChars characters, never
// inside a surrogate pair, with "…" marking the cut.
QString messageExcerpt(const QString& text, int maxChars = 600);

} // namespace corvane

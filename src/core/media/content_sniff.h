#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// How many leading bytes the sniff looks at: enough for any media header to show its
// binary bytes, little enough to read at once.
inline constexpr int kSniffBytes = 4096;

// True when the bytes are plainly text (ASCII or 8-bit text, UTF-8, UTF-16 with or
// without a byte-order mark): a subtitle or a note, not a media file, whatever its
// name says, and also with a stray control byte in it (at most one in a hundred).
// Media containers and raw streams show control or zero bytes throughout their first
// kilobytes; an empty head is not called text.
bool looksLikeText(const QByteArray& head);

// The first kSniffBytes of a regular file; empty when it is no regular file or cannot
// be read (a FIFO or device is never opened: reading one could wait forever).
QByteArray readHead(const QString& path);

} // namespace corvane

#pragma once

// Qt texts in GoogleTest's failure messages as text, not as dumps of their bytes.
// Every test file sees these (the test support library includes this header in each
// of them), so one value prints the same way in all of them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <iosfwd>

void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QStringList& texts, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);

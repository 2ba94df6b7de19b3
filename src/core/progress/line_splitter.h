#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace corvane {

// Turns a child's output bytes into lines at LF, CR and CRLF. A CR at the end of one
// chunk and an LF at the start of the next make one line end. Bytes the system
// encoding cannot decode become U+FFFD and reading goes on.
class LineSplitter {
  public:
    LineSplitter();
    QStringList feed(const QByteArray& bytes);
    // The last partial line, if any; the splitter is then empty.
    QStringList finish();

  private:
    QString decode(const QByteArray& bytes);

    QStringDecoder decoder_;
    QByteArray carry_; // the unfinished UTF-8 sequence at the end of the last read
    QString pending_;
    bool lastWasCr_ = false;
};

} // namespace corvane

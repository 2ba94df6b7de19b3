#include "progress/line_splitter.h"

namespace corvane {

LineSplitter::LineSplitter()
    : decoder_(QStringDecoder::System)
{
}

QStringList LineSplitter::feed(const QByteArray& bytes)
{
    QStringList lines;
    // The decoder keeps a multibyte character cut between two reads and completes it
    // with the next one; undecodable bytes come out as U+FFFD.
    const QString text = decoder_.decode(bytes);
    const qsizetype n = text.size();
    if (n == 0)
        return lines;

    const QChar* data = text.constData();
    qsizetype start = 0;
    // An LF right after a CR that ended the previous read closes no further line.
    if (lastWasCr_ && data[0] == QLatin1Char('\n'))
        start = 1;

    for (qsizetype i = start; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        if (pending_.isEmpty()) {
            lines.append(QString(data + start, i - start));
        } else {
            pending_.append(data + start, i - start);
            lines.append(pending_);
            pending_.clear();
        }
        if (c == u'\r' && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        pending_.append(data + start, n - start);
    lastWasCr_ = data[n - 1] == QLatin1Char('\r');
    return lines;
}

QStringList LineSplitter::finish()
{
    // Push a line feed through the decoder so that an unfinished multibyte sequence at
    // the very end comes out as U+FFFD instead of vanishing.
    QString tail = decoder_.decode(QByteArrayLiteral("\n"));
    tail.chop(1);
    pending_ += tail;
    lastWasCr_ = false;

    QStringList lines;
    if (!pending_.isEmpty())
        lines.append(pending_);
    pending_.clear();
    return lines;
}

} // namespace corvane

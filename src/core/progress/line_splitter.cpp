#include "progress/line_splitter.h"

namespace corvane {

namespace {
// Outside Windows the system encoding is UTF-8. Qt's decoder, left holding the start
// of a multibyte sequence at the end of one read, drops the first byte of the next
// read (a whole "é", or the line feed that ends the line). So an unfinished sequence
// is held back here and decoded together with the bytes that complete it, and the
// decoder itself keeps no state: whatever it is handed is complete or plainly broken.
constexpr bool kSystemIsUtf8 =
#ifdef Q_OS_WIN
    false;
#else
    true;
#endif

// Length of the unfinished UTF-8 sequence at the end of the bytes (0 when the bytes end
// on a character boundary or on a byte that can start nothing valid).
qsizetype unfinishedUtf8Tail(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(n - back));
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: look further back for its lead
        qsizetype needed = 0;
        if (byte >= 0xC2 && byte <= 0xDF)
            needed = 2;
        else if (byte >= 0xE0 && byte <= 0xEF)
            needed = 3;
        else if (byte >= 0xF0 && byte <= 0xF4)
            needed = 4;
        return back < needed ? back : 0;
    }
    return 0;
}
} // namespace

LineSplitter::LineSplitter()
    // A byte order mark is kept as U+FEFF wherever it falls, so a read boundary never
    // decides whether it shows.
    : decoder_(QStringDecoder::System,
               kSystemIsUtf8 ? QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless
                             : QStringDecoder::Flag::Default) {}

QString LineSplitter::decode(const QByteArray& bytes) {
    if (!kSystemIsUtf8)
        return decoder_.decode(bytes);
    QByteArray whole = carry_.isEmpty() ? bytes : carry_ + bytes;
    const qsizetype tail = unfinishedUtf8Tail(whole);
    carry_ = whole.right(tail);
    whole.chop(tail);
    return decoder_.decode(whole);
}

QStringList LineSplitter::feed(const QByteArray& bytes) {
    QStringList lines;
    // Undecodable bytes come out as U+FFFD.
    const QString text = decode(bytes);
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

QStringList LineSplitter::finish() {
    QString tail;
    if (kSystemIsUtf8) {
        tail = decoder_.decode(carry_); // unfinished, so it comes out as U+FFFD
        carry_.clear();
    } else {
        // Push a line feed through the stateful decoder so that an unfinished multibyte
        // sequence at the very end comes out as U+FFFD instead of vanishing.
        tail = decoder_.decode(QByteArrayLiteral("\n"));
        if (tail.endsWith(QLatin1Char('\n')))
            tail.chop(1);
    }
    pending_ += tail;
    lastWasCr_ = false;

    QStringList lines;
    if (!pending_.isEmpty())
        lines.append(pending_);
    pending_.clear();
    return lines;
}

} // namespace corvane

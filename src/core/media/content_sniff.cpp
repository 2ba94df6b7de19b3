#include "media/content_sniff.h"

#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

bool isTextByte(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c >= 0x20;
}

bool allTextBytes(const QByteArray& bytes, int from) {
    for (int i = from; i < bytes.size(); ++i) {
        if (!isTextByte(static_cast<unsigned char>(bytes.at(i))))
            return false;
    }
    return true;
}

// UTF-16 in the given byte order: every unit a text character (no control but the
// usual blanks), and at least half of them with a zero high byte, as Latin text has.
// Without the second rule many binary heads would read as CJK text.
bool utf16Text(const QByteArray& bytes, int from, bool littleEndian) {
    int units = 0;
    int latin = 0;
    for (int i = from; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes.at(i));
        const auto second = static_cast<unsigned char>(bytes.at(i + 1));
        const unsigned high = littleEndian ? second : first;
        const unsigned low = littleEndian ? first : second;
        const unsigned unit = high << 8 | low;
        if (unit < 0x20 && !isTextByte(static_cast<unsigned char>(unit)))
            return false;
        if (unit == 0xFFFE || unit == 0xFFFF)
            return false;
        ++units;
        if (high == 0)
            ++latin;
    }
    return units > 0 && latin * 2 >= units;
}

} // namespace

bool looksLikeText(const QByteArray& head) {
    if (head.isEmpty())
        return false;
    if (head.startsWith("\xEF\xBB\xBF"))
        return allTextBytes(head, 3);
    if (head.startsWith("\xFF\xFE") && utf16Text(head, 2, true))
        return true;
    if (head.startsWith("\xFE\xFF") && utf16Text(head, 2, false))
        return true;
    if (allTextBytes(head, 0))
        return true;
    return utf16Text(head, 0, true) || utf16Text(head, 0, false);
}

QByteArray readHead(const QString& path) {
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kSniffBytes);
}

} // namespace corvane

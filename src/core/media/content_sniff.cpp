#include "media/content_sniff.h"

#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

bool isTextByte(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c >= 0x20;
}

// Text with a stray control byte or two (one put in front of a subtitle file to pass
// as media, a form feed, a damaged line) is still text: what decides is the share.
// Media heads are far from it: containers are full of zero bytes, and compressed
// streams show a control byte in about one of eight bytes.
bool mostlyTextBytes(const QByteArray& bytes, int from) {
    const qsizetype size = bytes.size() - from;
    if (size <= 0)
        return false;
    qsizetype others = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (!isTextByte(static_cast<unsigned char>(bytes.at(i))))
            ++others;
    }
    return others * 100 <= size;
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
        return mostlyTextBytes(head, 3);
    if (head.startsWith("\xFF\xFE") && utf16Text(head, 2, true))
        return true;
    if (head.startsWith("\xFE\xFF") && utf16Text(head, 2, false))
        return true;
    if (mostlyTextBytes(head, 0))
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

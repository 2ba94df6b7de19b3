/*
 * Cleans outside text and shortens it for a message box, counting a surrogate pair as one
 * character and dropping CRs.
 */
#include "util/message_text.h"

namespace corvane {

QString messageExcerpt(const QString& text, int maxChars) {
    QString shown;
    const QString trimmed = text.trimmed();
    shown.reserve(std::min<qsizetype>(trimmed.size(), maxChars + 1));
    int characters = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        // The cut is checked before the next character is taken, so the ellipsis appears only when
        // text is left: a text of exactly maxChars characters is returned whole.
        if (characters == maxChars) {
            shown += QChar(0x2026);
            return shown;
        }
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char('\r'))
            continue; // CR LF line ends show as one
        // A complete pair is copied whole and counts once. A lone surrogate fails this test and is
        // replaced below.
        if (c.isHighSurrogate() && i + 1 < trimmed.size() && trimmed.at(i + 1).isLowSurrogate()) {
            shown += c;
            shown += trimmed.at(++i);
        } else if (c.isSurrogate() || (c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
                                       c != QLatin1Char('\t'))) {
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += c;
        }
        ++characters;
    }
    return shown;
}

} // namespace corvane

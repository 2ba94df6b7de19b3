/*
 * Counts cues in subtitle text files and visible chapters in an XML file with a Chapters root.
 * countCueStarts picks a line pattern from the file extension, decodes the file and counts the
 * distinct start times of cues that last longer than zero. countXmlChapters walks the XML tokens
 * while tracking depth, and counts the top-level atoms of the first edition that are neither
 * hidden nor disabled.
 */
#include "check/cue_count.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace corvane {

namespace {

QString decodedText(const QByteArray& bytes) {
    // A byte order mark picks the encoding; text without one is decoded as UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// Milliseconds of a clock time given as hours (optional), minutes, seconds and a
// fraction of a second written with `digits` digits.
qint64 clockMs(const QString& hours, const QString& minutes, const QString& seconds,
               const QString& fraction) {
    // The fraction is scaled to three digits: "5" gives 500 and "12345" gives 123. An empty hours
    // capture gives 0.
    qint64 fractionMs = fraction.toLongLong();
    for (qsizetype digits = fraction.size(); digits < 3; ++digits)
        fractionMs *= 10;
    for (qsizetype digits = fraction.size(); digits > 3; --digits)
        fractionMs /= 10;
    return ((hours.toLongLong() * 60 + minutes.toLongLong()) * 60 + seconds.toLongLong()) * 1000 + fractionMs;
}

// Captures 1 to 4 are the start and 5 to 8 the end. Cues sharing a start time count once;
// zero-length or reversed cues do not count.
int countTimedLines(const QString& text, const QRegularExpression& line) {
    QSet<qint64> starts;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 start = clockMs(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
        const qint64 end = clockMs(m.captured(5), m.captured(6), m.captured(7), m.captured(8));
        if (end > start)
            starts.insert(start);
    }
    return int(starts.size());
}

int countMicroDvd(const QString& text) {
    // Each line is {start frame}{end frame}text.
    static const QRegularExpression line(QStringLiteral("^\\{(\\d+)\\}\\{(\\d+)\\}(.*)$"),
                                         QRegularExpression::MultilineOption);
    QSet<qint64> starts;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 start = m.captured(1).toLongLong();
        // The "{1}{1}25" line states the frame rate, it shows nothing.
        if (m.captured(2).toLongLong() > start && !m.captured(3).trimmed().isEmpty())
            starts.insert(start);
    }
    return int(starts.size());
}

} // namespace

// Nothing for an unknown extension or an unreadable file; a readable file with no matching lines
// gives 0.
std::optional<int> countCueStarts(const QString& subtitleFile) {
    const QString suffix = QFileInfo(subtitleFile).suffix().toLower();
    static const QStringList kForms = {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"),
                                       QStringLiteral("ssa"), QStringLiteral("sub")};
    if (!kForms.contains(suffix))
        return std::nullopt;
    QFile file(subtitleFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = decodedText(file.readAll());
    if (suffix == QLatin1String("srt")) {
        // Hours are optional, and the fraction may follow a comma or a dot, so loosely written SRT
        // timing lines match too.
        static const QRegularExpression line(
            QStringLiteral("^[ \\t]*(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})[,.](\\d{1,3})[ \\t]*-->[ \\t]*"
                           "(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})[,.](\\d{1,3})"),
            QRegularExpression::MultilineOption);
        return countTimedLines(text, line);
    }
    if (suffix == QLatin1String("vtt")) {
        // WebVTT needs two-digit minutes and seconds, three-digit milliseconds and whitespace
        // around the arrow.
        static const QRegularExpression line(
            QStringLiteral("^[ \\t]*(?:(\\d+):)?(\\d{2}):(\\d{2})\\.(\\d{3})[ \\t]+-->[ \\t]+"
                           "(?:(\\d+):)?(\\d{2}):(\\d{2})\\.(\\d{3})(?:[ \\t]|$)"),
            QRegularExpression::MultilineOption);
        return countTimedLines(text, line);
    }
    if (suffix == QLatin1String("sub")) {
        // A VobSub picture file shares the extension; only MicroDVD text is counted.
        return text.contains(QLatin1Char('{')) ? std::optional<int>(countMicroDvd(text)) : std::nullopt;
    }
    // ASS and SSA: "Dialogue: <layer or marked>,<start>,<end>,...".
    static const QRegularExpression line(
        QStringLiteral("^[ \\t]*Dialogue:[^,\\n]*,[ \\t]*(\\d+):(\\d{1,2}):(\\d{1,2})\\.(\\d{1,3})[ \\t]*,"
                       "[ \\t]*(\\d+):(\\d{1,2}):(\\d{1,2})\\.(\\d{1,3})[ \\t]*,"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // The first field is skipped up to its comma, and the case of "Dialogue" is ignored. ASS times
    // are h:mm:ss.cc, so 0:00:01.50 gives 1500 ms.
    return countTimedLines(text, line);
}

std::optional<int> countXmlChapters(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    // Nothing when the root is not Chapters or, through the check after the loop, when the XML is
    // malformed anywhere.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Chapters"))
        return std::nullopt;
    int count = 0;
    // The root is depth 1, an edition is 2 and its top-level atoms are 3; nested atoms sit deeper
    // and are not counted.
    int depth = 1;
    int editions = 0;
    // Inside the first edition: 0 outside, else the depth of an open top-level atom.
    bool inFirstEdition = false;
    int atomDepth = 0;
    bool hidden = false, disabled = false;
    QString flagName;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = xml.name();
            // Only the first EditionEntry counts; a second one turns inFirstEdition off.
            if (depth == 2 && name == QLatin1String("EditionEntry"))
                inFirstEdition = ++editions == 1;
            else if (inFirstEdition && depth == 3 && name == QLatin1String("ChapterAtom")) {
                // A non-zero atomDepth marks an open top-level atom, and its flags start cleared.
                atomDepth = depth;
                hidden = disabled = false;
            } else if (atomDepth && depth == atomDepth + 1 &&
                       (name == QLatin1String("ChapterFlagHidden") ||
                        name == QLatin1String("ChapterFlagEnabled"))) {
                flagName = name.toString();
                // readElementText consumes the element's end, so depth is lowered here in place of
                // the EndElement branch.
                const QString value = xml.readElementText().trimmed();
                --depth;
                // ChapterFlagHidden 1 hides the atom and ChapterFlagEnabled 0 disables it; any
                // other value leaves it shown.
                if (flagName == QLatin1String("ChapterFlagHidden"))
                    hidden = value == QLatin1String("1");
                else
                    disabled = value == QLatin1String("0");
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The atom counts when it closes, after all its flags have been read.
            if (atomDepth && depth == atomDepth) {
                if (!hidden && !disabled)
                    ++count;
                atomDepth = 0;
            }
            --depth;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return count;
}

} // namespace corvane

#include "language/language_table.h"

#include <QHash>

namespace corvane {

namespace {
struct Index {
    QHash<QString, QString> codeByName;
    QHash<QString, int> firstPositionByCode;
};

// Built once; the table never changes, so lookups need no locking after that.
const Index& index() {
    static const Index built = [] {
        Index idx;
        const auto& rows = LanguageTable::rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            idx.codeByName.insert(rows[i].name, rows[i].code);
            // Codes occur more than once ("und", "spa"); the first row wins.
            if (!idx.firstPositionByCode.contains(rows[i].code))
                idx.firstPositionByCode.insert(rows[i].code, i);
        }
        return idx;
    }();
    return built;
}
} // namespace

QStringList LanguageTable::names() {
    QStringList out;
    out.reserve(static_cast<qsizetype>(rows().size()));
    for (const LanguageRow& row : rows())
        out.append(row.name);
    return out;
}

QString LanguageTable::codeOf(const QString& name) {
    return index().codeByName.value(name);
}

std::optional<int> LanguageTable::positionOf(const QString& code) {
    const auto& positions = index().firstPositionByCode;
    const auto it = positions.constFind(code);
    if (it == positions.constEnd())
        return std::nullopt;
    return it.value();
}

// MediaInfo reports the terminology form of the twenty languages whose ISO 639-2
// code has two forms ("deu" for German); the table holds the bibliographic one ("ger").
QString bibliographicLanguageCode(const QString& code) {
    static const QHash<QString, QString> twins = {
        {QStringLiteral("sqi"), QStringLiteral("alb")}, {QStringLiteral("hye"), QStringLiteral("arm")},
        {QStringLiteral("eus"), QStringLiteral("baq")}, {QStringLiteral("mya"), QStringLiteral("bur")},
        {QStringLiteral("zho"), QStringLiteral("chi")}, {QStringLiteral("ces"), QStringLiteral("cze")},
        {QStringLiteral("nld"), QStringLiteral("dut")}, {QStringLiteral("fra"), QStringLiteral("fre")},
        {QStringLiteral("kat"), QStringLiteral("geo")}, {QStringLiteral("deu"), QStringLiteral("ger")},
        {QStringLiteral("ell"), QStringLiteral("gre")}, {QStringLiteral("isl"), QStringLiteral("ice")},
        {QStringLiteral("mkd"), QStringLiteral("mac")}, {QStringLiteral("mri"), QStringLiteral("mao")},
        {QStringLiteral("msa"), QStringLiteral("may")}, {QStringLiteral("fas"), QStringLiteral("per")},
        {QStringLiteral("ron"), QStringLiteral("rum")}, {QStringLiteral("slk"), QStringLiteral("slo")},
        {QStringLiteral("bod"), QStringLiteral("tib")}, {QStringLiteral("cym"), QStringLiteral("wel")},
    };
    return twins.value(code, code);
}

std::optional<int> LanguageTable::detect(const QStringList& renditions) {
    // Only the first three-character rendition counts: a three-letter name such as
    // "Ewe" ahead of the code makes detection fail rather than guess further.
    for (const QString& rendition : renditions) {
        if (rendition.size() != 3)
            continue;
        if (const std::optional<int> position = positionOf(rendition))
            return position;
        return positionOf(bibliographicLanguageCode(rendition));
    }
    return std::nullopt;
}

} // namespace corvane

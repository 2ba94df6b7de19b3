/*
 * Reads INI text into a default section plus an ordered list of named sections, writes it back
 * out, and resolves "%" references inside values. parse walks the lines once, keeping a cursor on
 * the current section and entry so that deeper-indented lines extend the last value. It then trims
 * the values and checks each one through interpolated. Lookups go through findSection and lookup,
 * which fall back to the default section, while set and addSection create missing sections through
 * sectionForWrite. interpolateInto recurses into referenced values, bounded by a depth counter.
 */
#include "config/ini_document.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace corvane {

// The header name that parse routes to defaults_ instead of adding to sections_; findSection also
// maps this name to defaults_.
const QString IniDocument::kDefaultSection = QStringLiteral("DEFAULT");

namespace {

// Nested "%(key)s" references are followed this deep before the value is given up.
constexpr int kMaxInterpolationDepth = 10;

// Keeps leading whitespace, unlike trimmed(); finish uses it to drop the '\n's that trailing blank
// lines appended, so "x\n\n" becomes "x".
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// An all-blank line would also give 0, but parse calls this only on lines that hold a non-space
// character, so the result is the real indent.
qsizetype firstNonSpace(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!line.at(i).isSpace())
            return i;
    }
    return 0;
}

// Lines as a text-mode file reader sees them: "\r\n", "\r" and "\n" each end a line.
QStringList splitLines(const QString& text) {
    // "\r\n" comes first in the alternation so it matches as one break; "\r" followed by "\n"
    // would otherwise yield an extra empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // The line end of the last line does not start another line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Matches "%(name)s" with a non-empty name that holds no ')'; isSettable removes these before
// looking for a stray '%'.
const QRegularExpression& referencePattern() {
    static const QRegularExpression pattern(QStringLiteral("%\\(([^)]+)\\)s"));
    return pattern;
}

QString quotedSection(const QString& name) {
    return QStringLiteral("[%1]").arg(name);
}

} // namespace

// Linear scan with an exact, case-sensitive comparison, so callers must pass a key already folded
// to lower case.
const IniDocument::Entry* IniDocument::Section::find(const QString& lowerKey) const {
    for (const Entry& entry : entries) {
        if (entry.key == lowerKey)
            return &entry;
    }
    return nullptr;
}

IniDocument::Entry* IniDocument::Section::find(const QString& lowerKey) {
    return const_cast<Entry*>(std::as_const(*this).find(lowerKey));
}

IniDocument IniDocument::parse(const QString& text, std::vector<IniIssue>* issuesOut) {
    IniDocument doc;
    std::vector<IniIssue> issues;

    // Where the lines being read go: a section (-1 the default section) and, for
    // continuation lines, one of its entries. A dropped setting's continuation lines
    // go to a sink so they do not join another value.
    constexpr int kNoSection = -2;
    constexpr int kDefaults = -1;
    int currentSection = kNoSection;
    QString sectionName;
    int currentEntry = -1;
    bool entryIsSink = false;
    QString sink;
    // The indent of the last line read as a header or setting; a later line indented deeper than
    // this continues the current value.
    qsizetype indentLevel = 0;

    // Holds only names pushed to sections_; "DEFAULT" is never inserted, so a repeated "[DEFAULT]"
    // header raises no issue and just reopens defaults_.
    QHash<QString, int> sectionLines;                // first header line of each section
    // Keyed by the header name rather than the section index, so keys under a repeated header are
    // checked against those of its first occurrence.
    QHash<QPair<QString, QString>, int> optionLines; // first line of each key, per section

    auto sectionAt = [&doc](int index) -> Section& {
        return index == kDefaults ? doc.defaults_ : doc.sections_[size_t(index)];
    };
    // Stays true while the sink is active, so continuation lines of a rejected duplicate key are
    // swallowed instead of being read as settings.
    auto hasCurrentEntry = [&] { return entryIsSink || currentEntry >= 0; };
    auto currentValue = [&]() -> QString& {
        if (entryIsSink)
            return sink;
        return sectionAt(currentSection).entries[size_t(currentEntry)].value;
    };
    auto clearEntry = [&] {
        currentEntry = -1;
        entryIsSink = false;
    };

    const QStringList lines = splitLines(text);
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNo = index + 1;
        const QString& line = lines.at(index);
        const QString stripped = line.trimmed();
        const bool isComment = stripped.startsWith(QLatin1Char('#')) || stripped.startsWith(QLatin1Char(';'));
        if (isComment || stripped.isEmpty()) {
            // An empty line inside a value belongs to it (trailing ones are trimmed
            // at the end); a comment line does not end the value either.
            if (!isComment && currentSection != kNoSection && hasCurrentEntry())
                currentValue().append(QLatin1Char('\n'));
            continue;
        }

        const qsizetype indent = firstNonSpace(line);
        // Example: after "key = a" at indent 0, a line "  b" (indent 2) makes the value "a\nb",
        // while a line back at indent 0 is read as a new header or setting. Comment lines never
        // reach this point, so an indented "#x" is skipped rather than appended.
        if (currentSection != kNoSection && hasCurrentEntry() && indent > indentLevel) {
            currentValue().append(QLatin1Char('\n')).append(stripped);
            continue;
        }
        // Set before the line is classified, so even a rejected line sets the indent that later
        // continuation lines are measured against.
        indentLevel = indent;

        const qsizetype headerEnd =
            stripped.startsWith(QLatin1Char('[')) ? stripped.lastIndexOf(QLatin1Char(']')) : -1;
        // Uses the last ']' and needs a name at least one character long: "[a]" gives 2 and the
        // name "a", while "[]" gives 1 and falls through to be rejected as a setting without a
        // delimiter.
        if (headerEnd >= 2) {
            sectionName = stripped.mid(1, headerEnd - 1);
            // A header ends the previous value, so an indented line right after it is read as a
            // setting and not appended to that value.
            clearEntry();
            if (sectionLines.contains(sectionName)) {
                // Read on into the first one, so its new keys are not lost.
                issues.push_back(
                    {lineNo, QStringLiteral("the section %1 is given a second time (first on line %2)")
                                 .arg(quotedSection(sectionName))
                                 .arg(sectionLines.value(sectionName))});
                // sectionLines holds exactly the names in sections_, so the search finds the
                // earlier section and the index stays in range.
                currentSection = int(std::find_if(doc.sections_.begin(), doc.sections_.end(),
                                                  [&](const Section& s) { return s.name == sectionName; }) -
                                     doc.sections_.begin());
            } else if (sectionName == kDefaultSection) {
                currentSection = kDefaults;
            } else {
                sectionLines.insert(sectionName, lineNo);
                doc.sections_.push_back(Section{sectionName, {}, lineNo});
                currentSection = int(doc.sections_.size()) - 1;
            }
            continue;
        }

        if (currentSection == kNoSection) {
            issues.push_back(
                {lineNo,
                 QStringLiteral("the line comes before the first \"[section]\" header and is left out")});
            continue;
        }

        qsizetype delimiter = -1;
        // Splits at the first '=' or ':', so "key: a=b" gives the key "key" and the value "a=b".
        for (qsizetype i = 0; i < stripped.size(); ++i) {
            if (stripped.at(i) == QLatin1Char('=') || stripped.at(i) == QLatin1Char(':')) {
                delimiter = i;
                break;
            }
        }
        if (delimiter < 0) {
            issues.push_back({lineNo, QStringLiteral("the line is neither a \"[section]\" header nor a \"key "
                                                     "= value\" setting and is left out")});
            continue;
        }
        const QString key = rightTrimmed(stripped.left(delimiter)).toLower();
        const QString value = stripped.mid(delimiter + 1).trimmed();
        if (key.isEmpty()) {
            issues.push_back(
                {lineNo, QStringLiteral("the setting has no key before its \"%1\" and is left out")
                             .arg(stripped.at(delimiter))});
            // Without this, indented lines under the rejected setting would extend the previous
            // entry's value.
            clearEntry();
            continue;
        }
        const QPair<QString, QString> optionId{sectionName, key};
        if (optionLines.contains(optionId)) {
            issues.push_back({lineNo, QStringLiteral("the key \"%1\" is given a second time in section %2 "
                                                     "(first on line %3); the first one is kept")
                                          .arg(key, quotedSection(sectionName))
                                          .arg(optionLines.value(optionId))});
            // currentEntry is left as it is; the sink takes precedence in currentValue until the
            // next accepted setting or header.
            entryIsSink = true;
            sink.clear();
            continue;
        }
        optionLines.insert(optionId, lineNo);
        Section& section = sectionAt(currentSection);
        section.entries.push_back(Entry{key, value, lineNo});
        currentEntry = int(section.entries.size()) - 1;
        // Clears a sink left by an earlier duplicate, which would otherwise capture this entry's
        // continuation lines.
        entryIsSink = false;
    }

    // Runs after every line is read, because blank lines append a '\n' before it is known whether
    // more of the value follows.
    auto finish = [&](Section& section) {
        for (Entry& entry : section.entries)
            entry.value = rightTrimmed(entry.value);
    };
    finish(doc.defaults_);
    for (Section& section : doc.sections_)
        finish(section);

    // Values whose "%" escapes cannot be read are kept as written and reported.
    auto checkValues = [&](const Section& section, bool followReferences) {
        for (const Entry& entry : section.entries) {
            if (!isSettable(entry.value)) {
                issues.push_back(
                    {entry.line, QStringLiteral("the value of \"%1\" in section %2 holds a \"%\" that is "
                                                "neither \"%%\" nor \"%(key)s\"; it is kept as written")
                                     .arg(entry.key, quotedSection(section.name))});
                continue;
            }
            if (!followReferences)
                continue;
            // Goes through the public path (raw, then lookup), so references fall back to the
            // default section exactly as callers will see them later.
            const Interpolated result = doc.interpolated(section.name, entry.key);
            if (result.error == InterpolationError::MissingKey) {
                issues.push_back(
                    {entry.line, QStringLiteral("the value of \"%1\" in section %2 refers to the key \"%3\", "
                                                "which the section does not hold")
                                     .arg(entry.key, quotedSection(section.name), result.missingKey)});
            } else if (result.error == InterpolationError::TooDeep) {
                issues.push_back(
                    {entry.line,
                     QStringLiteral(
                         "the value of \"%1\" in section %2 refers to itself, or nests references too deep")
                         .arg(entry.key, quotedSection(section.name))});
            }
        }
    };
    // A default value may refer to keys that only the sections using it hold.
    checkValues(doc.defaults_, false);
    for (const Section& section : doc.sections_)
        checkValues(section, true);

    // The value checks run after the line pass, so their issues arrive out of line order; the
    // stable sort orders them by line and keeps issues on the same line in the order they were
    // found.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const IniIssue& a, const IniIssue& b) { return a.line < b.line; });
    if (issuesOut)
        *issuesOut = std::move(issues);
    return doc;
}

QString IniDocument::serialise(const QString& lineEnd) const {
    QString out;
    // Each '\n' in a value becomes a line end plus a tab, so parse reads the following lines as
    // deeper-indented continuations. An empty inner line becomes a tab-only line, which parse
    // reads as blank and restores as '\n'.
    const QString continuation = lineEnd + QLatin1Char('\t');
    auto writeSection = [&](const Section& section) {
        out += QLatin1Char('[') + section.name + QLatin1Char(']') + lineEnd;
        for (const Entry& entry : section.entries) {
            out += entry.key + QLatin1String(" = ") +
                   QString(entry.value).replace(QLatin1Char('\n'), continuation) + lineEnd;
        }
        out += lineEnd;
    };
    // An empty default section writes no "[DEFAULT]" header at all.
    if (!defaults_.entries.empty())
        writeSection(defaults_);
    for (const Section& section : sections_)
        writeSection(section);
    return out;
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    if (name == kDefaultSection)
        return &defaults_;
    for (const Section& section : sections_) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

IniDocument::Section& IniDocument::sectionForWrite(const QString& name) {
    if (Section* section = findSection(name))
        return *section;
    sections_.push_back(Section{name, {}, 0});
    return sections_.back();
}

bool IniDocument::hasSection(const QString& name) const {
    // Treats the default section as absent, so callers guard on named sections only.
    return name != kDefaultSection && findSection(name) != nullptr;
}

void IniDocument::addSection(const QString& name) {
    sectionForWrite(name);
}

bool IniDocument::hasOption(const QString& section, const QString& key) const {
    // An unknown section reports no option even when the default section holds the key.
    if (section != kDefaultSection && !hasSection(section))
        return false;
    return lookup(section, key.toLower()).has_value();
}

// Falls back to defaults_ even for an unknown section; raw and hasOption reject unknown sections
// before calling this.
std::optional<QString> IniDocument::lookup(const QString& section, const QString& lowerKey) const {
    if (const Section* own = findSection(section)) {
        if (const Entry* entry = own->find(lowerKey))
            return entry->value;
    }
    if (const Entry* entry = defaults_.find(lowerKey))
        return entry->value;
    return std::nullopt;
}

std::optional<QString> IniDocument::raw(const QString& section, const QString& key) const {
    if (section != kDefaultSection && !hasSection(section))
        return std::nullopt;
    return lookup(section, key.toLower());
}

void IniDocument::set(const QString& section, const QString& key, const QString& value) {
    Section& target = sectionForWrite(section);
    const QString lowerKey = key.toLower();
    if (Entry* entry = target.find(lowerKey))
        entry->value = value;
    else
        target.entries.push_back(Entry{lowerKey, value, 0});
}

IniDocument::Interpolated IniDocument::interpolated(const QString& section, const QString& key) const {
    Interpolated result;
    const std::optional<QString> value = raw(section, key);
    if (!value)
        return result;
    // Depth starts at 1, so a chain of up to kMaxInterpolationDepth values can be expanded.
    result.error = interpolateInto(section, *value, 1, result.text, result.missingKey);
    // out may hold a partial expansion when the error occurred, so the raw value replaces it.
    if (result.error != InterpolationError::None)
        result.text = *value;
    return result;
}

IniDocument::InterpolationError IniDocument::interpolateInto(const QString& section, const QString& value,
                                                             int depth, QString& out,
                                                             QString& missingKey) const {
    // Example: if a refers to b and b refers to a, the calls run at depth 1, 2, … 11, and the
    // eleventh returns TooDeep.
    if (depth > kMaxInterpolationDepth)
        return InterpolationError::TooDeep;
    QStringView rest(value);
    while (!rest.isEmpty()) {
        const qsizetype percent = rest.indexOf(QLatin1Char('%'));
        if (percent < 0) {
            out += rest;
            break;
        }
        out += rest.left(percent);
        rest = rest.mid(percent);
        // A '%' at the very end gives a null QChar, which falls through to Syntax.
        const QChar next = rest.size() > 1 ? rest.at(1) : QChar();
        if (next == QLatin1Char('%')) {
            out += QLatin1Char('%');
            rest = rest.mid(2);
        } else if (next == QLatin1Char('(')) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'), 2);
            // close is -1 when there is no ')' and 2 for "%()s"; both are rejected, as is a ')'
            // without a following 's'. For "%(x)s", close is 4 and rest.at(5) is 's'.
            if (close <= 2 || close + 1 >= rest.size() || rest.at(close + 1) != QLatin1Char('s'))
                return InterpolationError::Syntax;
            // Folded to lower case like stored keys, so "%(Name)s" finds "name".
            const QString name = rest.mid(2, close - 2).toString().toLower();
            rest = rest.mid(close + 2);
            // References resolve in the section of the top-level value, even while expanding a
            // value that came from defaults_.
            const std::optional<QString> referenced = lookup(section, name);
            if (!referenced) {
                missingKey = name;
                return InterpolationError::MissingKey;
            }
            // A value without '%' is copied directly and uses no depth.
            if (referenced->contains(QLatin1Char('%'))) {
                const InterpolationError nested =
                    interpolateInto(section, *referenced, depth + 1, out, missingKey);
                if (nested != InterpolationError::None)
                    return nested;
            } else {
                out += *referenced;
            }
        } else {
            return InterpolationError::Syntax;
        }
    }
    return InterpolationError::None;
}

bool IniDocument::isSettable(const QString& value) {
    QString rest = value;
    // "%%" is removed first, so "%%(a)s" counts as an escaped '%' followed by the literal "(a)s"
    // and not as a reference.
    rest.replace(QLatin1String("%%"), QString());
    rest.remove(referencePattern());
    return !rest.contains(QLatin1Char('%'));
}

} // namespace corvane

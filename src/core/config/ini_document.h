#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// One thing wrong in an INI text: the line (1-based; 0 when it concerns the whole file)
// and what is wrong with it.
struct IniIssue {
    int line = 0;
    QString message;
};

// INI text read and written the way Python's configparser does with its defaults
// (strict mode, "=" and ":" as delimiters, "#" and ";" comment lines, indented
// continuation lines, keys folded to lower case, "%" interpolation), because the
// settings file is shared with that form: the program writes it in exactly the same
// shape and reads every file the other reader accepts the same way.
//
// Not thread-safe; the settings store guards it.
class IniDocument {
  public:
    struct Entry {
        QString key;   // lower case
        QString value; // raw: "%" escapes are kept as written
        int line = 0;  // where it was read; 0 when the program set it
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        int line = 0;

        const Entry* find(const QString& lowerKey) const;
        Entry* find(const QString& lowerKey);
    };

    enum class InterpolationError { None, Syntax, MissingKey, TooDeep };
    struct Interpolated {
        QString text; // the value with its "%" escapes resolved; the raw value on error
        InterpolationError error = InterpolationError::None;
        QString missingKey; // for MissingKey
    };

    // The section whose keys every other section sees as its own defaults.
    static const QString kDefaultSection;

    // Reads INI text. What cannot be read is skipped and described in `issues`
    // (in line order): lines before the first section header, a section or a key given
    // a second time (the first one wins; a repeated section's new keys join the first),
    // lines that are neither a header nor a setting, and values whose "%" escapes are
    // malformed or refer to a missing key (those values are kept as written).
    static IniDocument parse(const QString& text, std::vector<IniIssue>* issues = nullptr);

    // The whole text: "[name]", one "key = value" line per key (further lines of a
    // multi-line value follow indented by a tab), one empty line after each section.
    // The default section comes first when it holds keys.
    QString serialise(const QString& lineEnd) const;

    const std::vector<Section>& sections() const { return sections_; }
    bool hasSection(const QString& name) const;
    void addSection(const QString& name);
    // A key is present when its section or the default section holds it.
    bool hasOption(const QString& section, const QString& key) const;
    // The raw value, looked up in the section, then in the default section.
    std::optional<QString> raw(const QString& section, const QString& key) const;
    // Sets a raw value, adding the section at the end when it is missing.
    void set(const QString& section, const QString& key, const QString& value);

    // The value with "%%" read as "%" and "%(key)s" as that key's value (same section
    // or default section, nested up to ten levels). Empty text when absent.
    Interpolated interpolated(const QString& section, const QString& key) const;

    // True when every "%" of the value belongs to "%%" or "%(key)s".
    static bool isSettable(const QString& value);

  private:
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionForWrite(const QString& name);
    std::optional<QString> lookup(const QString& section, const QString& lowerKey) const;
    InterpolationError interpolateInto(const QString& section, const QString& rest, int depth, QString& out,
                                       QString& missingKey) const;

    Section defaults_{kDefaultSection, {}, 0};
    std::vector<Section> sections_;
};

} // namespace corvane

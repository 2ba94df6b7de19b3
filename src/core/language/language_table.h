#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

struct LanguageRow {
    QString name; // display name, unique
    QString code; // ISO 639-2/B code
};

// The ordered table of display names and ISO 639-2 codes behind the three
// language comboboxes. Position 0 is the empty name ("und").
// The bibliographic ISO 639-2 code ("ger") of the twenty languages that also have a
// terminology code ("deu"), which MediaInfo and MP4 files give; any other code as it is.
QString bibliographicLanguageCode(const QString& code);

class LanguageTable {
  public:
    static const std::vector<LanguageRow>& rows();
    static QStringList names();
    // Code of the row with that name; empty when no row has it.
    static QString codeOf(const QString& name);
    // Position of the first row whose code equals the text exactly.
    static std::optional<int> positionOf(const QString& code);
    // The first rendition exactly three characters long, looked up as a code.
    // Fails (nullopt) without renditions, without such a rendition, or for an unknown code.
    static std::optional<int> detect(const QStringList& renditions);
};

} // namespace corvane

/*
 * Checks the static language table: its row count and the form of its codes, the position of each
 * row, lookups from name to code and from code to position, and detect, which picks a row from the
 * renditions MediaInfo gives for a track's Language field. The last test runs MediaInfoInspector
 * on generated test media, so its expectations follow what MediaInfo reports for those files.
 */
#include "language/language_table.h"

#include "media/media_report.h"
#include "support/test_env.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace corvane;

TEST(LanguageTable, HoldsEveryRowOnceWithThreeLetterCodes) {
    const auto& rows = LanguageTable::rows();
    // rows() and names() both hold 488 entries, so adding a row to the table changes both counts
    // here.
    ASSERT_EQ(rows.size(), 488u);
    EXPECT_EQ(LanguageTable::names().size(), 488);

    QSet<QString> names;
    QHash<QString, int> codeCount;
    for (const LanguageRow& row : rows) {
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names.insert(row.name);
        // Codes are counted instead of collected in a set because the short cuts at positions 0
        // and 5 appear again in the alphabetical rows as Undertermined and Spanish; Castilian.
        ++codeCount[row.code];
        ASSERT_EQ(row.code.size(), 3) << row.name.toStdString();
        for (QChar c : row.code)
            EXPECT_TRUE(c >= u'a' && c <= u'z') << row.code.toStdString();
    }
    // Only the short cuts of "und" and "spa" repeat a code.
    for (auto it = codeCount.cbegin(); it != codeCount.cend(); ++it)
        EXPECT_EQ(it.value(), (it.key() == "und" || it.key() == "spa") ? 2 : 1) << it.key().toStdString();
}

// Positions 0 to 8 hold the empty name and eight common languages, and the alphabetical rows
// follow from Afar at 9 to Zaza at 487, the last row.
TEST(LanguageTable, RowsStandWhereAndAsTheComboboxShowsThem) {
    const struct {
        int position;
        QString name, code;
    } cases[] = {
        {0, "", "und"},
        {1, "English", "eng"},
        {2, "Chinese", "chi"},
        {3, "French", "fre"},
        {4, "Japanese", "jpn"},
        {5, "Spanish", "spa"},
        {6, "German", "ger"},
        {7, "Korean", "kor"},
        {8, "Russian", "rus"},
        {9, "Afar", "aar"},
        {487, "Zaza; Dimili; Dimli; Kirdki; Kirmanjki; Zazaki", "zza"},
    };
    const auto& rows = LanguageTable::rows();
    for (const auto& c : cases) {
        EXPECT_EQ(rows.at(c.position).name, c.name) << c.position;
        EXPECT_EQ(rows.at(c.position).code, c.code) << c.position;
    }
}

// codeOf matches the table's names exactly, with their spelling and punctuation and their case, so
// english and unknown names give an empty code, while the empty name gives und.
TEST(LanguageTable, CodeOfName) {
    const struct {
        QString name, code;
    } cases[] = {
        {"", "und"},
        {"English", "eng"},
        {"Undertermined", "und"},
        {"Spanish; Castilian", "spa"},
        {"Norhern Sami", "sme"},
        {"Tonga (Tonga Islands", "ton"},
        {"Adyghe;Adygei", "ady"},
        {QString::fromUtf16(u"English: Old (ca.450\u20131100)"), "ang"},
        {"Creoles and pidgins", "crp"},
        {"German", "ger"},
        {"Tibetan", "tib"},
        {"english", ""},
        {"Klingon", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageTable::codeOf(c.name), c.code) << c.name.toStdString();
}

// When a code is held twice the first row wins, so und and spa give the short cut positions 0 and
// 5; ENG and the two-letter en are not found.
TEST(LanguageTable, PositionOfCodeIsTheFirstRow) {
    EXPECT_EQ(LanguageTable::positionOf("und"), 0);
    EXPECT_EQ(LanguageTable::positionOf("spa"), 5);
    EXPECT_EQ(LanguageTable::positionOf("eng"), 1);
    EXPECT_EQ(LanguageTable::positionOf("aar"), 9);
    EXPECT_EQ(LanguageTable::positionOf("ENG"), std::nullopt);
    EXPECT_EQ(LanguageTable::positionOf("en"), std::nullopt);
    EXPECT_EQ(LanguageTable::positionOf("xyz"), std::nullopt);
}

// detect stops at the first rendition of exactly three characters and gives that code's position
// or nothing, which is why Ewe hides the ewe after it; the terminology codes deu, fra, zho and cym
// land on the rows of ger, fre, chi and wel.
TEST(LanguageTable, DetectionTakesTheFirstThreeCharacterRendition) {
    const struct {
        QStringList renditions;
        std::optional<int> position;
    } cases[] = {
        {{"English", "en", "eng"}, 1},
        {{"Undetermined", "und"}, 0},
        {{"Spanish", "es", "spa"}, 5},
        {{"fr", "fre", "French"}, 3},
        {{"Ewe", "ee", "ewe"}, std::nullopt}, // "Ewe" comes first and is no code
        // MediaInfo gives the terminology code where ISO 639-2 has two.
        {{"German", "German", "de", "deu", "de"}, 6},
        {{"French", "fr", "fra"}, 3},
        {{"Chinese", "zh", "zho"}, 2},
        {{"Welsh", "cy", "cym"}, LanguageTable::positionOf("wel")},
        {{"English", "en"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageTable::detect(c.renditions), c.position) << c.renditions.join(',').toStdString();
}

TEST(LanguageTable, DetectsLanguagesMediaInfoReports) {
    const struct {
        const char* file;
        int track; // among the file's audio tracks, from 0
        std::optional<int> position;
    } cases[] = {
        {"three_audio.mp4", 0, 1}, // English
        {"three_audio.mp4", 1, 6}, // German
        {"three_audio.mp4", 2, 4}, // Japanese
        {"twelve_audio.mp4", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto report = MediaInfoInspector().inspect(corvane::testing::testMedia(c.file));
        ASSERT_TRUE(report) << c.file;
        const auto audio = report->tracksOfType("Audio");
        ASSERT_GT(static_cast<int>(audio.size()), c.track) << c.file;
        // The renditions of the Language field go straight to detect, so each expectation depends
        // on the forms MediaInfo gives for that track.
        const QStringList renditions = audio[c.track]->renditions(media_field::kLanguage);
        EXPECT_EQ(LanguageTable::detect(renditions), c.position)
            << c.file << ": " << renditions.join(',').toStdString();
    }
}

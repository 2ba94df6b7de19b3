/*
 * Tests the season matcher's name handling: reading a language from one part of a name or from a
 * whole file name, ordering names as people count them, spotting the program's own outputs, and
 * pairing sidecar files with a video by name stem. Sidecars are matched both from a given list of
 * folder names and by reading a real folder. kKinds supplies the extensions each sidecar test
 * sorts by kind, and described() turns a match into text the expectations compare line by line.
 */
#include "queue/season_matcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace corvane;

namespace {
// Three extension lists, in the order the tests treat as audio, subtitle and chapter. ".mp4" is
// listed as audio, which is why the sidecar test checks that an MP4 video is not taken as its own
// audio.
const SidecarKinds kKinds{
    {".ac3", ".aac", ".mp4", ".m4a", ".mp2", ".mp3", ".opus", ".ogg"}, {".srt", ".idx", ".ttxt"}, {".txt"}};

// "name (kind, language code)" per sidecar, in the matcher's order.
QStringList described(const VideoSidecars& match) {
    QStringList out;
    for (const Sidecar& s : match.sidecars) {
        // Any kind that is neither Audio nor Subtitle prints as "chapter".
        const char* kind = s.kind == SidecarKind::Audio      ? "audio"
                           : s.kind == SidecarKind::Subtitle ? "subtitle"
                                                             : "chapter";
        // A sidecar with no language prints "-" in place of a code.
        out << QStringLiteral("%1 (%2, %3)")
                   .arg(QFileInfo(s.path).fileName(), QLatin1String(kind),
                        s.language ? s.language->code : "-");
    }
    return out;
}
} // namespace

// Each part maps to the expected code, or to nullopt for no language. Two- and three-letter codes
// and English names are accepted in any case. Region, script or number subtags after "-" or "_"
// are dropped. "qaa" and "QTZ" are kept as lower case while "qua" is rejected. A dangling hyphen,
// an unknown primary code, an overlong subtag, "und" and tag words such as "sdh" or "forced" give
// nothing.
TEST(SeasonMatcher, LanguageFromANamePart) {
    const struct {
        QString part;
        std::optional<QString> code;
    } cases[] = {
        {"en", "eng"},
        {"EN", "eng"},
        {"eng", "eng"},
        {"English", "eng"},
        {"english", "eng"},
        {"fr", "fre"},
        {"fre", "fre"},
        {"fra", "fre"},
        {"French", "fre"},
        {"de", "ger"},
        {"deu", "ger"},
        {"pt", "por"},
        {"ja", "jpn"},
        {"zh", "chi"},
        {"pt-BR", "por"},
        {"pt_br", "por"},
        {"zh-Hant-TW", "chi"},
        {"en-GB", "eng"},
        {"de-1996", "ger"},
        {"qaa", "qaa"},
        {"QTZ", "qtz"},
        {"qua", std::nullopt},
        {"pt-", std::nullopt},
        {"xx-YY", std::nullopt},
        {"en-toolongsubtag", std::nullopt},
        {"und", std::nullopt},
        {"sdh", std::nullopt},
        {"forced", std::nullopt},
        {"xx", std::nullopt},
        {"1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<NamedLanguage> language = languageFromNamePart(c.part);
        // Only the code is compared, with a missing language mapped to nullopt so both sides are
        // optional<QString>. The streamed part names the failing case.
        EXPECT_EQ(language ? std::optional<QString>(language->code) : std::nullopt, c.code)
            << c.part.toStdString();
    }
    // Besides the code, a found language carries an English name.
    EXPECT_EQ(languageFromNamePart("fr")->name, "French");
}

// Cases give the path, the video it belongs to (empty for none) and the expected code. With a
// video given, the words of the video's own name are not read as a language: "De Show" stays
// English-free and "es" gives "spa".
TEST(SeasonMatcher, LanguageFromAFileName) {
    const struct {
        QString path;
        QString video;
        std::optional<QString> code;
    } cases[] = {
        {"/tv/Show.en.srt", {}, "eng"},
        {"/tv/Mr. Ro.en.srt", {}, "eng"}, // nearest the extension first
        {"/tv/Mr. Ro.srt", {}, "rum"},    // any part but the first
        {"/tv/fr.srt", {}, std::nullopt}, // the name proper names no language
        {"/tv/Show.pt-BR.forced.srt", {}, "por"},
        {"/tv/Show.qaa.ac3", {}, "qaa"},
        {"/tv/Show.de.ac3", "/tv/Show.mp4", "ger"},
        {"/tv/Show.sdh.srt", "/tv/Show.mp4", std::nullopt},
        {"/tv/De Show.es.srt", "/tv/De Show.mkv", "spa"},
    };
    for (const auto& c : cases) {
        const std::optional<NamedLanguage> language = languageFromFileName(c.path, c.video);
        EXPECT_EQ(language ? std::optional<QString>(language->code) : std::nullopt, c.code)
            << c.path.toStdString();
    }
}

// Digit runs compare by value, so E9 comes before E10, and case is ignored, so "show e2" falls
// between E1 and E9. "Show.mp4", with no number, sorts last.
TEST(SeasonMatcher, NamesInTheOrderPeopleCountThem) {
    QStringList names{"Show E10.mp4",          "show e2.mp4",  "Show E1 (Part 02).mp4",
                      "Show E1 (Part 10).mp4", "Show E01.mp4", "Show E1.mp4",
                      "Show E1 (Part 1).mp4",  "Show.mp4",     "Show E9.mp4"};
    std::sort(names.begin(), names.end(), naturalLess);
    // Numbers equal but for leading zeros stay together, in one fixed order.
    EXPECT_EQ(names, QStringList({"Show E1 (Part 1).mp4", "Show E1 (Part 02).mp4", "Show E1 (Part 10).mp4",
                                  "Show E01.mp4", "Show E1.mp4", "show e2.mp4", "Show E9.mp4", "Show E10.mp4",
                                  "Show.mp4"}));
}

// A name counts as an output when "muxed_output" is a dot part just before the extension, in any
// case, even repeated. The same word earlier in a chain of extensions does not count. The second
// argument lists this run's own outputs, matched after ".." is resolved.
TEST(SeasonMatcher, TheProgramsOwnOutputs) {
    EXPECT_TRUE(isProgramOutput("/tv/Show.muxed_output.mp4"));
    EXPECT_TRUE(isProgramOutput("/tv/Show.MUXED_OUTPUT.MP4"));
    EXPECT_TRUE(isProgramOutput("/tv/Show.muxed_output.muxed_output.mp4"));
    EXPECT_FALSE(isProgramOutput("/tv/Show.mp4"));
    EXPECT_FALSE(isProgramOutput("/tv/muxed_output.mp4.srt"));
    EXPECT_TRUE(isProgramOutput("/tv/../tv/Mine.mp4", {"/tv/Mine.mp4"}));
    EXPECT_FALSE(isProgramOutput("/tv/Mine2.mp4", {"/tv/Mine.mp4"}));
}

// Beside two episodes, the folder holds near misses that must not match S01E01: a stem with an
// extra "x", "E010", a lower-case copy of the stem, and an ".nfo" with no listed kind.
TEST(SeasonMatcher, SidecarsByNameStem) {
    const QStringList folder{
        "Show S01E01 [1080p].mkv",    "Show S01E01 [1080p].en.srt",
        "Show S01E01 [1080p].fr.srt", "Show S01E01 [1080p].fre.ac3",
        "Show S01E01 [1080p].txt",    "Show S01E01 [1080p].chapters.txt",
        "Show S01E01 [1080p].srt",    "Show S01E01 [1080p].English.forced.srt",
        "Show S01E01 [1080p].nfo",    "Show S01E01 [1080p].en.txt",
        "Show S01E01 [1080p]x.srt",   "Show S01E010 [1080p].en.srt",
        "Show S01E02 [1080p].mkv",    "Show S01E02 [1080p].en.srt",
        "show s01e01 [1080p].de.srt",
    };
    const struct {
        const char* video;
        QStringList expected;
    } cases[] = {
        {"Show S01E01 [1080p].mkv",
         {"Show S01E01 [1080p].fre.ac3 (audio, fre)", "Show S01E01 [1080p].en.srt (subtitle, eng)",
          "Show S01E01 [1080p].English.forced.srt (subtitle, eng)",
          "Show S01E01 [1080p].fr.srt (subtitle, fre)", "Show S01E01 [1080p].srt (subtitle, -)",
          "Show S01E01 [1080p].txt (chapter, -)"}},
        {"Show S01E02 [1080p].mkv", {"Show S01E02 [1080p].en.srt (subtitle, eng)"}},
        {"Show S01E03.mkv", {}},
    };
    for (const auto& c : cases) {
        // The matcher gets the video's full path but only the bare file names of its folder.
        const VideoSidecars match = matchSidecars(QStringLiteral("/tv/") + c.video, folder, kKinds);
        EXPECT_EQ(described(match), c.expected) << c.video;
        // hasMatch must agree with whether any sidecar was found, as with S01E03, which has none.
        EXPECT_EQ(match.hasMatch(), !c.expected.isEmpty());
    }
    // Only <stem>.chapters.txt: that one is the chapter file.
    EXPECT_EQ(described(matchSidecars("/tv/A.mkv", {"A.mkv", "A.chapters.txt"}, kKinds)),
              QStringList{"A.chapters.txt (chapter, -)"});
    // An MP4 video is not its own audio, nor is another video of the batch.
    EXPECT_EQ(described(matchSidecars("/tv/A.mp4", {"A.mp4", "A.en.mp4", "A.ac3"}, kKinds, {"A.en.mp4"})),
              QStringList{"A.ac3 (audio, -)"});
}

// Names with braces, an ampersand and quotes check that names are matched literally. A folder
// named like a subtitle must be skipped, and Other.srt has a different stem.
TEST(SeasonMatcher, ReadsTheVideosFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty files are enough here, since only names are read.
    for (const char* name : {"Ep {1} & 'x'.mkv", "Ep {1} & 'x'.eng.ac3", "Ep {1} & 'x'.txt", "Other.srt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ep {1} & 'x'.en.srt")); // a folder is no file
    const VideoSidecars match = findSidecars(dir.filePath("Ep {1} & 'x'.mkv"), kKinds);
    EXPECT_EQ(described(match),
              (QStringList{"Ep {1} & 'x'.eng.ac3 (audio, eng)", "Ep {1} & 'x'.txt (chapter, -)"}));
    // Found sidecars carry full paths inside the video's folder, not bare names.
    EXPECT_EQ(match.sidecars.front().path, dir.filePath("Ep {1} & 'x'.eng.ac3"));
}

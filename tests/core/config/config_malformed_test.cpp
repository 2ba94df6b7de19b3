#include "config/config_store.h"
#include "config_test_support.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

class MalformedConfig : public ConfigFolder {
  protected:
    QStringList copies() const {
        QStringList found = filesBeside();
        found.removeAll("config.ini");
        return found;
    }
};

struct MalformedCase {
    const char* name;
    QByteArray file;
    int line;
    const char* messagePart;
    QByteArray expected; // the completed file, "\n" line ends
};

TEST_F(MalformedConfig, IsReportedKeptBesideAndReadAsFarAsPossible) {
    const MalformedCase cases[] = {
        {"a setting before the first section", "path = x\n[mp4box_path]\npath = y\n", 1, "before the first",
         "[mp4box_path]\npath = y\n\n" + kAddedAfterMp4box},
        {"a section given twice: its new keys join the first",
         "[mp4box_path]\npath = a\n[debug_option]\noption = Debug\n[mp4box_path]\nextra = b\n", 5,
         "section [mp4box_path] is given a second time (first on line 1)",
         "[mp4box_path]\npath = a\nextra = b\n\n[debug_option]\noption = Debug\n\n[mkvextract_path]\npath = "
         "\n\n"
         "[auto_close_progress_window]\noption = \n\n[reset_program_on_start_job]\noption = \n\n"
         "[auto_chapter_import]\noption = on\n\n"},
        {"a key given twice: the first is kept, with its continuation",
         "[mp4box_path]\npath = a\n  a2\nPath = b\n  b2\n", 4,
         "key \"path\" is given a second time in section [mp4box_path]",
         "[mp4box_path]\npath = a\n\ta2\n\n" + kAddedAfterMp4box},
        {"a lone percent is kept as written", "[mp4box_path]\npath = C:\\100%\\MP4Box.exe\n", 2,
         "neither \"%%\" nor", "[mp4box_path]\npath = C:\\100%\\MP4Box.exe\n\n" + kAddedAfterMp4box},
        {"a line that is no setting", "[debug_option]\njunk line\noption = Debug\n", 2,
         "neither a \"[section]\" header",
         "[debug_option]\noption = Debug\n\n[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"
         "[auto_close_progress_window]\noption = \n\n[reset_program_on_start_job]\noption = \n\n"
         "[auto_chapter_import]\noption = on\n\n"},
        {"a setting without a key", "[mp4box_path]\n= x\npath = y\n", 2, "no key",
         "[mp4box_path]\npath = y\n\n" + kAddedAfterMp4box},
        {"a reference to a missing key", "[mp4box_path]\npath = %(root)s\\MP4Box.exe\n", 2,
         "refers to the key \"root\"", "[mp4box_path]\npath = %(root)s\\MP4Box.exe\n\n" + kAddedAfterMp4box},
        {"a reference to itself", "[mp4box_path]\npath = x\nloop = %(loop)s\n", 3, "refers to itself",
         "[mp4box_path]\npath = x\nloop = %(loop)s\n\n" + kAddedAfterMp4box},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& copy : copies())
            QFile::remove(path(copy));
        putFile(path(), c.file);

        ConfigStore store(path());
        EXPECT_TRUE(store.loadAndComplete());
        const std::optional<ConfigProblem> problem = store.problem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->file, path());
        EXPECT_EQ(problem->line, c.line);
        EXPECT_TRUE(problem->message.contains(c.messagePart)) << problem->message.toStdString();
        EXPECT_TRUE(problem->otherIssues.empty());

        // The file as the user wrote it stands beside the completed one.
        ASSERT_EQ(copies().size(), 1);
        EXPECT_EQ(problem->backupPath, path(copies().first()));
        EXPECT_TRUE(copies().first().startsWith("config.ini.invalid-"));
        EXPECT_EQ(fileBytes(problem->backupPath), c.file);
        EXPECT_EQ(fileBytes(path()), nativeLines(c.expected));

        const QString text = problem->describe();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path())));
        EXPECT_TRUE(text.contains(QStringLiteral("Line %1: ").arg(c.line)));
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(problem->backupPath)));

        // Later writes need no further copy and keep what was read as written.
        EXPECT_EQ(store.saveShellOption("Debug"), SaveResult::Saved);
        EXPECT_EQ(copies().size(), 1);
        EXPECT_EQ(fileBytes(path()), nativeLines(QByteArray(c.expected)
                                                     .replace("[debug_option]\noption = \n",
                                                              "[debug_option]\noption = Debug\n")));
    }
}

TEST_F(MalformedConfig, ALonePercentValueIsGivenAsWritten) {
    putFile(path(),
            "[mp4box_path]\npath = \"C:\\100%\\MP4Box.exe\"\n[auto_close_progress_window]\noption = 50%\n");
    ConfigStore store(path());
    store.loadAndComplete();
    EXPECT_EQ(store.mp4boxPath(), "\"C:\\100%\\MP4Box.exe\"");
    EXPECT_EQ(ConfigStore::readToolPaths(path()).mp4box, "\"C:\\100%\\MP4Box.exe\"");
    // Its own value cannot be saved back through the escapes; it stays as written.
    EXPECT_EQ(store.initialiseMenuSettings().autoCloseWindow, "50%");
    EXPECT_TRUE(fileBytes(path()).contains(nativeLines("[auto_close_progress_window]\noption = 50%\n")));
}

TEST_F(MalformedConfig, EveryIssueIsListed) {
    putFile(path(), "stray\n[a]\nk = 1\nk = 2\n[a]\nv = 9%\n");
    ConfigStore store(path());
    store.loadAndComplete();
    const std::optional<ConfigProblem> problem = store.problem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, 1);
    std::vector<int> otherLines;
    for (const IniIssue& issue : problem->otherIssues)
        otherLines.push_back(issue.line);
    EXPECT_EQ(otherLines, (std::vector<int>{4, 5, 6}));
    const QString text = problem->describe();
    for (const char* line : {"Line 1: ", "Line 4: ", "Line 5: ", "Line 6: "})
        EXPECT_TRUE(text.contains(line)) << line;
}

TEST_F(MalformedConfig, EarlierCopiesAreNeverReplaced) {
    const QByteArray first = "[a]\nk = 1\nk = 2\n";
    const QByteArray second = "[b]\nk = 1\nk = 2\n";
    putFile(path(), first);
    ConfigStore one(path());
    one.loadAndComplete();
    putFile(path(), second);
    ConfigStore two(path());
    two.loadAndComplete();

    ASSERT_TRUE(one.problem() && two.problem());
    EXPECT_NE(one.problem()->backupPath, two.problem()->backupPath);
    EXPECT_EQ(fileBytes(one.problem()->backupPath), first);
    EXPECT_EQ(fileBytes(two.problem()->backupPath), second);
    EXPECT_EQ(copies().size(), 2);
}

TEST_F(MalformedConfig, BytesThatAreNoTextAreKeptInTheCopy) {
    const QByteArray file = "[mp4box_path]\r\npath = C:\\caf\xe9\\MP4Box.exe\r\n";
    QStringDecoder probe(QStringConverter::System);
    const QString decoded = probe.decode(file);
    if (!probe.hasError())
        GTEST_SKIP() << "the system encoding reads every byte";

    putFile(path(), file);
    ConfigStore store(path());
    store.loadAndComplete();
    ASSERT_TRUE(store.problem().has_value());
    EXPECT_EQ(store.problem()->line, 2);
    EXPECT_EQ(fileBytes(store.problem()->backupPath), file);
}

} // namespace

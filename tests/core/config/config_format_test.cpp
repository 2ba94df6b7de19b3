#include "config/config_store.h"
#include "config_test_support.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

struct CompletionCase {
    const char* name;
    std::optional<QByteArray> file; // nothing: no file at all
    QByteArray expected;            // with "\n" line ends
};

class ConfigCompletion : public ConfigFolder {};

TEST_F(ConfigCompletion, WritesTheCompletedFileInItsExactForm) {
    const CompletionCase cases[] = {
        {"missing file", std::nullopt, kCompletedEmptyFile},
        {"empty file", QByteArray(), kCompletedEmptyFile},
        {"only mp4box path", "[mp4box_path]\npath = x", "[mp4box_path]\npath = x\n\n" + kAddedAfterMp4box},
        {"sections keep the order read, added ones follow in table order",
         "[auto_chapter_import]\noption = off\n[debug_option]\noption = Debug\n",
         "[auto_chapter_import]\noption = off\n\n[debug_option]\noption = Debug\n\n"
         "[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"
         "[auto_close_progress_window]\noption = \n\n[reset_program_on_start_job]\noption = \n\n"},
        {"unknown sections and keys are kept", "[extra]\nfoo = bar\n[mp4box_path]\npath = x\nnote = mine\n",
         "[extra]\nfoo = bar\n\n[mp4box_path]\npath = x\nnote = mine\n\n" + kAddedAfterMp4box},
        {"comments are dropped, keys folded to lower case",
         "# settings\n[mp4box_path]\n; the tool\n  # indented comment\nPATH = \"C:\\Tools\\MP4Box.exe\"\n",
         "[mp4box_path]\npath = \"C:\\Tools\\MP4Box.exe\"\n\n" + kAddedAfterMp4box},
        {"section names are matched exactly", "[MP4BOX_PATH]\npath = x\n",
         "[MP4BOX_PATH]\npath = x\n\n" + kCompletedEmptyFile},
        {"CR LF line ends", "[mp4box_path]\r\npath = x\r\n\r\n[debug_option]\r\noption = Debug\r\n",
         "[mp4box_path]\npath = x\n\n[debug_option]\noption = Debug\n\n[mkvextract_path]\npath = \n\n"
         "[auto_close_progress_window]\noption = \n\n[reset_program_on_start_job]\noption = \n\n"
         "[auto_chapter_import]\noption = on\n\n"},
        {"blanks around values trimmed, both delimiters, no blanks needed",
         "[mp4box_path]\n  path=   a b   \t\n[mkvextract_path]\npath :y\n",
         "[mp4box_path]\npath = a b\n\n[mkvextract_path]\npath = y\n\n"
         "[debug_option]\noption = \n\n[auto_close_progress_window]\noption = \n\n"
         "[reset_program_on_start_job]\noption = \n\n[auto_chapter_import]\noption = on\n\n"},
        {"first delimiter splits, the rest is value", "[extra]\nurl = http://host/a=b ; not a comment\n",
         "[extra]\nurl = http://host/a=b ; not a comment\n\n" + kCompletedEmptyFile},
        {"indented lines continue a value, inner empty lines kept, trailing ones dropped",
         "[extra]\nlist = one\n  two\n\n   three\n\n\n[mp4box_path]\npath = x\n",
         "[extra]\nlist = one\n\ttwo\n\t\n\tthree\n\n[mp4box_path]\npath = x\n\n" + kAddedAfterMp4box},
        {"a missing key joins its section", "[auto_chapter_import]\n[mp4box_path]\nother = 1\n",
         "[auto_chapter_import]\noption = on\n\n[mp4box_path]\nother = 1\npath = \n\n"
         "[mkvextract_path]\npath = \n\n[debug_option]\noption = \n\n"
         "[auto_close_progress_window]\noption = \n\n[reset_program_on_start_job]\noption = \n\n"},
        {"escapes are written as read", "[extra]\nrate = 100%%\nref = %(rate)s\n",
         "[extra]\nrate = 100%%\nref = %(rate)s\n\n" + kCompletedEmptyFile},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path();
        QFile::remove(file);
        if (c.file)
            putFile(file, *c.file);

        ConfigStore store(file);
        ASSERT_TRUE(store.loadAndComplete());
        EXPECT_FALSE(store.problem().has_value());
        EXPECT_EQ(fileBytes(file), nativeLines(c.expected));
        EXPECT_EQ(store.serialised(), nativeLines(c.expected));

        // The written file reads back to itself.
        ConfigStore again(file);
        ASSERT_TRUE(again.loadAndComplete());
        EXPECT_EQ(fileBytes(file), nativeLines(c.expected));
    }
    EXPECT_EQ(filesBeside(), QStringList{"config.ini"}) << "no copies of a valid file";
}

struct ValueCase {
    const char* name;
    QByteArray file;
    QString section;
    QString key;
    QString expected;
};

TEST_F(ConfigCompletion, ValuesAreReadWithTheirEscapesResolved) {
    const ValueCase cases[] = {
        {"double percent", "[debug_option]\noption = 100%%\n", "debug_option", "option", "100%"},
        {"reference in the same section", "[mp4box_path]\ndir = C:\\Tools\npath = \"%(dir)s\\MP4Box.exe\"\n",
         "mp4box_path", "path", "\"C:\\Tools\\MP4Box.exe\""},
        {"reference names fold case", "[mp4box_path]\ndir = D:\npath = %(DIR)s/x\n", "mp4box_path", "path",
         "D:/x"},
        {"nested references", "[extra]\na = %(b)s!\nb = <%(c)s>\nc = x%%\n", "extra", "a", "<x%>!"},
        {"default section seen by every section",
         "[DEFAULT]\nroot = E:\n[mkvextract_path]\npath = %(root)s\\mkvextract.exe\n", "mkvextract_path",
         "path", "E:\\mkvextract.exe"},
        {"key lookup folds case", "[debug_option]\noption = Debug\n", "debug_option", "OPTION", "Debug"},
        {"absent key", "[debug_option]\n", "debug_option", "nothing", ""},
        {"absent section", "", "nowhere", "path", ""},
        {"multi-line value", "[extra]\nlist = one\n two\n", "extra", "list", "one\ntwo"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(path(), c.file);
        ConfigStore store(path());
        ASSERT_TRUE(store.loadAndComplete());
        EXPECT_EQ(store.value(c.section, c.key), c.expected);
    }
}

TEST_F(ConfigCompletion, SetRefusesALonePercentAndChangesNothing) {
    const struct {
        QString value;
        SaveResult result;
        QString readBack;
    } cases[] = {
        {"", SaveResult::Saved, ""},
        {"a%%b", SaveResult::Saved, "a%b"},
        {"%(path)s", SaveResult::Saved, "\"C:\\old\""},
        {"%(other)s%%", SaveResult::Saved, "%(other)s%%"}, // refers to a missing key: given as written
        {"50%", SaveResult::Refused, "\"C:\\old\""},
        {"%", SaveResult::Refused, "\"C:\\old\""},
        {"%d", SaveResult::Refused, "\"C:\\old\""},
        {"%(path)", SaveResult::Refused, "\"C:\\old\""},
        {"%()s", SaveResult::Refused, "\"C:\\old\""},
        {"C:\\100%\\MP4Box.exe", SaveResult::Refused, "\"C:\\old\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        putFile(path(), "[mp4box_path]\npath = \"C:\\old\"\n");
        ConfigStore store(path());
        ASSERT_TRUE(store.loadAndComplete());
        const QByteArray before = fileBytes(path());

        EXPECT_EQ(store.save(config_keys::kMp4boxSection, "other", c.value), c.result);
        EXPECT_EQ(store.value(config_keys::kMp4boxSection, "other"),
                  c.result == SaveResult::Saved ? c.readBack : QString());
        if (c.result == SaveResult::Refused) {
            EXPECT_EQ(fileBytes(path()), before);
            EXPECT_EQ(store.serialised(), before);
        } else {
            EXPECT_TRUE(fileBytes(path()).contains(nativeLines("other = " + c.value.toUtf8() + "\n")));
        }
    }
}

} // namespace

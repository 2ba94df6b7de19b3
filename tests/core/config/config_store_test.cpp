/*
 * Tests ConfigStore against real files in a fresh temporary folder from ConfigFolder. Each case
 * writes a starting file with putFile, builds a store on path(), calls loadAndComplete, then reads
 * or saves. It checks both the values the store returns and the exact bytes on disk, with the line
 * ends of the system applied by nativeLines. In every test, loadAndComplete runs before any other
 * member of that store is used. The cases cover defaults written back, one save call per setting,
 * reset, writes that fail, the static readToolPaths, and threads reading and writing at once.
 */
#include "config/config_store.h"
#include "config/ini_document.h"
#include "config_test_support.h"

#include <QDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace corvane;
using namespace corvane::testing;

namespace {

// Adds nothing to ConfigFolder: each test gets its own temporary folder and the path() and
// filesBeside() helpers.
class ConfigStoreTest : public ConfigFolder {};

TEST_F(ConfigStoreTest, MenuSettingsTakeTheirDefaultsAndAreSavedBack) {
    // Each case gives the starting bytes, the settings initialiseMenuSettings must return, and the
    // whole file expected afterwards. Sections already in the file keep their order, and the
    // missing ones follow in a fixed order. So "first start" begins with mp4box_path, while
    // "chosen values stay" ends with it.
    const struct {
        const char* name;
        QByteArray file;
        ConfigStore::MenuSettings expected;
        QByteArray expectedFile;
    } cases[] = {
        {"first start",
         "",
         {"Default", "on", "on", "on"},
         "[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n[debug_option]\noption = Default\n\n"
         "[auto_close_progress_window]\noption = on\n\n[reset_program_on_start_job]\noption = on\n\n"
         "[auto_chapter_import]\noption = on\n\n"},
        {"chosen values stay",
         "[debug_option]\noption = Debug\n[auto_close_progress_window]\noption = off\n"
         "[reset_program_on_start_job]\noption = off\n[auto_chapter_import]\noption = off\n",
         {"Debug", "off", "off", "off"},
         "[debug_option]\noption = Debug\n\n[auto_close_progress_window]\noption = off\n\n"
         "[reset_program_on_start_job]\noption = off\n\n[auto_chapter_import]\noption = off\n\n"
         "[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"},
        {"values outside the listed ones stay unchanged",
         "[debug_option]\noption = Verbose\n[auto_close_progress_window]\noption = ON\n"
         "[reset_program_on_start_job]\noption = 1\n[auto_chapter_import]\noption = yes\n",
         {"Verbose", "ON", "1", "yes"},
         "[debug_option]\noption = Verbose\n\n[auto_close_progress_window]\noption = ON\n\n"
         "[reset_program_on_start_job]\noption = 1\n\n[auto_chapter_import]\noption = yes\n\n"
         "[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"},
        {"an empty chapter import setting stays empty",
         "[auto_chapter_import]\noption =\n",
         {"Default", "on", "on", ""},
         "[auto_chapter_import]\noption = \n\n[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"
         "[debug_option]\noption = Default\n\n[auto_close_progress_window]\noption = on\n\n"
         "[reset_program_on_start_job]\noption = on\n\n"},
    };
    // Values outside on/off and Default/Debug, such as "ON", "1" or "yes", are returned and
    // written as they are. An empty chapter import option also stays empty, while the other three
    // empty settings get "Default" and "on".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // putFile truncates, so every case starts from its own bytes only; the "first start" case
        // writes an empty file rather than no file.
        putFile(path(), c.file);
        ConfigStore store(path());
        ASSERT_TRUE(store.loadAndComplete());
        const ConfigStore::MenuSettings settings = store.initialiseMenuSettings();
        EXPECT_EQ(settings.shellOptions, c.expected.shellOptions);
        EXPECT_EQ(settings.autoCloseWindow, c.expected.autoCloseWindow);
        EXPECT_EQ(settings.resetGuiOnStart, c.expected.resetGuiOnStart);
        EXPECT_EQ(settings.autoChapImport, c.expected.autoChapImport);
        // The byte comparison includes the blank line after every section and the trailing space
        // in "path = " for an empty value.
        EXPECT_EQ(fileBytes(path()), nativeLines(c.expectedFile));
    }
}

#ifdef Q_OS_UNIX
// Every start completes and saves the settings; a file that already holds them is not
// replaced (each replacement is synced to disk, which the window would wait for), and a
// changed value still is.
TEST_F(ConfigStoreTest, AStartWithACompleteFileLeavesItAsItIs) {
    auto fileNumber = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    {
        ConfigStore first(path());
        ASSERT_TRUE(first.loadAndComplete());
        first.initialiseMenuSettings();
    }
    const QByteArray complete = fileBytes(path());
    const ino_t before = fileNumber();
    ASSERT_NE(before, ino_t{0});

    ConfigStore again(path());
    ASSERT_TRUE(again.loadAndComplete());
    again.initialiseMenuSettings();
    // The same inode and the same bytes after a second start show that an unchanged file was
    // neither rewritten nor replaced.
    EXPECT_EQ(fileNumber(), before);
    EXPECT_EQ(fileBytes(path()), complete);
    // Only config.ini stands in the folder, so no temporary file was left behind.
    EXPECT_EQ(filesBeside(), QStringList{"config.ini"});

    // A changed value is written as a new file, so the inode is expected to change here.
    EXPECT_EQ(again.saveAutoClose("off"), SaveResult::Saved);
    EXPECT_NE(fileNumber(), before);
    EXPECT_TRUE(fileBytes(path()).contains(nativeLines("[auto_close_progress_window]\noption = off\n")));
}
#endif

// Save is a pointer to a member function, so one loop can drive all six save methods with the same
// checks.
TEST_F(ConfigStoreTest, EachSaveOperationWritesItsSection) {
    using Save = SaveResult (ConfigStore::*)(const QString&);
    const struct {
        Save save;
        QString section;
        QString key;
        QString value;
    } cases[] = {
        {&ConfigStore::saveShellOption, "debug_option", "option", "Debug"},
        {&ConfigStore::saveAutoClose, "auto_close_progress_window", "option", "off"},
        {&ConfigStore::saveResetOnJob, "reset_program_on_start_job", "option", "off"},
        {&ConfigStore::saveChapImport, "auto_chapter_import", "option", "off"},
        {&ConfigStore::saveMp4boxPath, "mp4box_path", "path", "\"/opt/gpac/MP4Box\""},
        {&ConfigStore::saveMkvextractPath, "mkvextract_path", "path", "\"/usr/bin/mkvextract\""},
    };
    // Starts with no file at all, so every section comes from loadAndComplete.
    QFile::remove(path());
    ConfigStore store(path());
    ASSERT_TRUE(store.loadAndComplete());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        EXPECT_EQ((store.*c.save)(c.value), SaveResult::Saved);
        EXPECT_EQ(store.value(c.section, c.key), c.value);
        ConfigStore reread(path());
        ASSERT_TRUE(reread.loadAndComplete());
        EXPECT_EQ(reread.value(c.section, c.key), c.value);
    }
    // Path values keep their surrounding quotes both in memory and through mp4boxPath and
    // mkvextractPath.
    EXPECT_EQ(store.mp4boxPath(), "\"/opt/gpac/MP4Box\"");
    EXPECT_EQ(store.mkvextractPath(), "\"/usr/bin/mkvextract\"");
}

TEST_F(ConfigStoreTest, ResetEmptiesAllButTheChapterImport) {
    // [extra] is a section the store has no setting for. The expected file shows it kept in first
    // place with its key.
    putFile(path(), "[extra]\nkeep = me\n[mp4box_path]\npath = \"a\"\n[mkvextract_path]\npath = \"b\"\n"
                    "[debug_option]\noption = Debug\n[auto_close_progress_window]\noption = off\n"
                    "[reset_program_on_start_job]\noption = off\n[auto_chapter_import]\noption = off\n");
    ConfigStore store(path());
    ASSERT_TRUE(store.loadAndComplete());
    ASSERT_TRUE(store.reset());
    // reset empties the five other settings but leaves auto_chapter_import at "off".
    EXPECT_EQ(
        fileBytes(path()),
        nativeLines("[extra]\nkeep = me\n\n[mp4box_path]\npath = \n\n[mkvextract_path]\npath = \n\n"
                    "[debug_option]\noption = \n\n[auto_close_progress_window]\noption = \n\n"
                    "[reset_program_on_start_job]\noption = \n\n[auto_chapter_import]\noption = off\n\n"));

    // The next start takes the defaults again.
    ConfigStore next(path());
    ASSERT_TRUE(next.loadAndComplete());
    // The values emptied by reset are filled with defaults on the next start, giving "Default",
    // while the kept "off" stays.
    const ConfigStore::MenuSettings settings = next.initialiseMenuSettings();
    EXPECT_EQ(settings.shellOptions, "Default");
    EXPECT_EQ(settings.autoChapImport, "off");
}

// Root ignores file permissions, so a write is made to fail by what stands at the path.
TEST_F(ConfigStoreTest, AFailedWriteIsReportedAndTheValueReachesTheNextWrite) {
    // block makes the path unwritable before the store is built, and unblock makes it writable
    // again for the final save.
    const struct {
        const char* name;
        QString file;
        std::function<void(const QString& folder)> block;
        std::function<void(const QString& folder)> unblock;
    } cases[] = {
        {"folder missing", "Runtime/config.ini", [](const QString&) {},
         [](const QString& folder) { QDir(folder).mkdir("Runtime"); }},
        {"a file in place of the folder", "Runtime/config.ini",
         [](const QString& folder) { putFile(folder + "/Runtime", "not a folder"); },
         [](const QString& folder) {
             QFile::remove(folder + "/Runtime");
             QDir(folder).mkdir("Runtime");
         }},
        {"a folder in place of the file", "config.ini",
         [](const QString& folder) { QDir(folder).mkdir("config.ini"); },
         [](const QString& folder) { QDir(folder).rmdir("config.ini"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own scratch folder so that a blocker left over by one case cannot
        // affect the next.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString file = scratch.filePath(c.file);
        // For "folder missing" the block does nothing, because Runtime is simply never created.
        c.block(scratch.path());
        auto listing = [&] {
            return QDir(scratch.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // The listing is taken after blocking, so the blocker itself is part of what must stay
        // unchanged.
        const QStringList before = listing();

        ConfigStore store(file);
        // loadAndComplete returns false because the completed file cannot be written, yet
        // problem() holds nothing for such a failure.
        EXPECT_FALSE(store.loadAndComplete());
        EXPECT_FALSE(store.problem().has_value());
        EXPECT_EQ(store.saveMp4boxPath("\"C:\\mine\""), SaveResult::WriteFailed);
        // A failed save still keeps the new value in memory.
        EXPECT_EQ(store.mp4boxPath(), "\"C:\\mine\"");
        EXPECT_FALSE(store.reset());
        // reset also fails to write but still empties the value in memory.
        EXPECT_EQ(store.mp4boxPath(), "");
        EXPECT_EQ(store.saveMp4boxPath("\"C:\\kept\""), SaveResult::WriteFailed);
        EXPECT_EQ(store.saveAutoClose("off"), SaveResult::WriteFailed);
        EXPECT_EQ(listing(), before) << "nothing created, no temporary file left";

        c.unblock(scratch.path());
        // After unblocking, a save of a different setting writes everything held in memory. That
        // includes the "C:\kept" path and auto close "off" from the failed saves, and the values
        // reset emptied. The chapter import "on" comes from loadAndComplete, since
        // initialiseMenuSettings is never called here.
        EXPECT_EQ(store.saveShellOption("Debug"), SaveResult::Saved);
        EXPECT_EQ(
            fileBytes(file),
            nativeLines("[mp4box_path]\npath = \"C:\\kept\"\n\n[mkvextract_path]\npath = \n\n"
                        "[debug_option]\noption = Debug\n\n[auto_close_progress_window]\noption = off\n\n"
                        "[reset_program_on_start_job]\noption = \n\n[auto_chapter_import]\noption = on\n\n"));
    }
}

// readToolPaths is static and reads the file without a store, so nothing is completed or written.
TEST_F(ConfigStoreTest, ToolPathsAreReadFromTheFileItself) {
    const struct {
        const char* name;
        // nullopt means no file is written for that case, as opposed to an empty one.
        std::optional<QByteArray> file;
        QString mp4box;
        QString mkvextract;
    } cases[] = {
        {"no file", std::nullopt, "", ""},
        {"quotes kept",
         "[mp4box_path]\npath = \"C:\\My Tools\\MP4Box.exe\"\n[mkvextract_path]\nPath = mkvextract\n",
         "\"C:\\My Tools\\MP4Box.exe\"", "mkvextract"},
        {"escapes resolved", "[mkvextract_path]\nroot = D:\\mkv%%\npath = %(root)s\\mkvextract.exe\n", "",
         "D:\\mkv%\\mkvextract.exe"},
        {"sections missing", "[debug_option]\noption = Debug\n", "", ""},
        {"not valid: what can be read is read",
         "stray\n[mp4box_path]\npath = a\npath = b\n[mkvextract_path]\npath = 7%\n", "a", "7%"},
    };
    // Traced cases: "Path" is matched regardless of case. "D:\mkv%%" becomes "D:\mkv%", and
    // "%(root)s" is replaced by that value. A stray line before any section is skipped. Of two
    // "path" keys the first, "a", is taken, and a lone "7%" is kept as written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (c.file)
            putFile(path(), *c.file);
        const ConfigStore::ToolPaths paths = ConfigStore::readToolPaths(path());
        EXPECT_EQ(paths.mp4box, c.mp4box);
        EXPECT_EQ(paths.mkvextract, c.mkvextract);
    }
    QFile::remove(path());
    // A folder standing at the path gives empty paths instead of a failure.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("config.ini"));
    EXPECT_TRUE(ConfigStore::readToolPaths(path()).mp4box.isEmpty());
}

// Workers read the store while the window saves; other readers open the file itself.
TEST_F(ConfigStoreTest, ConcurrentReadersAndWritersSeeWholeValuesAndWholeFiles) {
    // One store is shared by two writer threads and two store readers, while a fifth thread reads
    // the file directly.
    ConfigStore store(path());
    ASSERT_TRUE(store.loadAndComplete());
    constexpr int kRounds = 50;
    // torn counts values read from the store that match no whole value a writer could have set.
    std::atomic<int> torn{0};
    std::atomic<int> failedWrites{0};
    std::atomic<int> incompleteFiles{0};

    auto writer = [&](int id) {
        for (int i = 0; i < kRounds; ++i) {
            // Every written path is distinct yet shares the same prefix and suffix, so a value
            // seen half-written would fail the reader's check.
            const QString path = QStringLiteral("\"/tools/%1/%2/MP4Box\"").arg(id).arg(i);
            if (store.saveMp4boxPath(path) != SaveResult::Saved)
                ++failedWrites;
            if (store.saveAutoClose(i % 2 ? "on" : "off") != SaveResult::Saved)
                ++failedWrites;
        }
    };
    auto storeReader = [&] {
        for (int i = 0; i < kRounds * 4; ++i) {
            const QString mp4box = store.mp4boxPath();
            const QString autoClose = store.value(config_keys::kAutoCloseSection, config_keys::kOptionKey);
            // An empty mp4box value is accepted because the store holds none until the first save.
            if (!(mp4box.isEmpty() || (mp4box.startsWith("\"/tools/") && mp4box.endsWith("/MP4Box\""))))
                ++torn;
            if (!(autoClose.isEmpty() || autoClose == "on" || autoClose == "off"))
                ++torn;
        }
    };
    auto fileReader = [&] {
        for (int i = 0; i < kRounds; ++i) {
            QFile file(path());
            if (!file.open(QIODevice::ReadOnly))
                continue; // being replaced on a system that locks files
            std::vector<IniIssue> issues;
            const IniDocument doc = IniDocument::parse(QString::fromUtf8(file.readAll()), &issues);
            // A file read halfway through a write would parse with issues or with fewer than the
            // six sections.
            if (!issues.empty() || doc.sections().size() != 6)
                ++incompleteFiles;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(writer, 1);
    threads.emplace_back(writer, 2);
    threads.emplace_back(storeReader);
    threads.emplace_back(storeReader);
    threads.emplace_back(fileReader);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(incompleteFiles, 0);
    // After every thread has joined, the file equals the store's serialised text, so the last save
    // reached the disk.
    EXPECT_EQ(fileBytes(path()), store.serialised());
    EXPECT_EQ(filesBeside(), QStringList{"config.ini"}) << "no temporary file left";
}

} // namespace

/*
 * Tests how an imported chapter dump gets its file. A target name is made beside the video, or in
 * a fallback folder when the longer ".txt" name would pass the 255-byte limit. A scratch name is
 * made beside the target, and the finished scratch file is placed without overwriting anything
 * already there. The tests follow the call order the code expects: choose a place, write the dump
 * to its scratch path, then hand both paths to placeImportedChapters, which returns where the dump
 * ended up.
 */
#include "util/chapter_import_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT inside a void helper only returns from the helper, so the calling test goes on
    // running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The sentinel makes a missing file compare unequal to every content the tests expect.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(ChapterImportFile, TargetReplacesTheLastExtension) {
    EXPECT_EQ(chapterImportTarget("/v/movie.mp4"), "/v/movie.txt");
    // Only the last extension is replaced, so "a.b" keeps its inner dot.
    EXPECT_EQ(chapterImportTarget("/v/a.b.mp4"), "/v/a.b.txt");
}

TEST(ChapterImportFile, ScratchNameIsFreeAndBesideTheTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath("movie.txt");
    const QString scratch = chapterImportScratchPath(target);
    EXPECT_EQ(QFileInfo(scratch).dir(), QFileInfo(target).dir());
    EXPECT_FALSE(QFile::exists(scratch));
    // A name at the system's limit (255 bytes) still has a scratch name that fits.
    const QString longTarget = dir.filePath(QString(251, 'x') + ".txt");
    const QString longScratch = chapterImportScratchPath(longTarget);
    EXPECT_LE(QFile::encodeName(QFileInfo(longScratch).fileName()).size(), 255);
    QFile file(longScratch);
    // NewOnly fails if the file exists, proving the scratch name is free and creatable. The rename
    // then shows it shares the target's folder.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << file.errorString().toStdString();
    file.close();
    EXPECT_TRUE(QFile::rename(longScratch, longTarget));
}

TEST(ChapterImportFile, ThePlaceIsBesideTheVideoUnlessItsFolderCannotTakeTheName) {
    QTemporaryDir dir;
    const QString fallback = dir.filePath("Runtime/Chapters");
    // A video name of 255 bytes whose ".ts" becomes ".txt": one byte past the limit;
    // its characters take two bytes each, so the cut falls between characters.
    const QString stem = QString(126, QChar(0xE9));
    const struct {
        const char* name;
        QString video;
        bool besideVideo;
    } cases[] = {
        {"a short name", dir.filePath("movie.mkv"), true},
        {"a name that .txt makes too long", dir.filePath(stem + ".ts"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(QFile::encodeName(QFileInfo(c.video).fileName()).size(), 255);
        const ChapterImportPlace place = chapterImportPlace(c.video, fallback);
        EXPECT_EQ(place.besideVideo, c.besideVideo);
        EXPECT_EQ(place.failure, QString());
        // When the name does not fit beside the video, the fallback path itself is the folder that
        // holds the target.
        EXPECT_EQ(QFileInfo(place.target).absolutePath(),
                  c.besideVideo ? QFileInfo(c.video).absolutePath() : QFileInfo(fallback).absoluteFilePath());
        EXPECT_TRUE(place.target.endsWith(".txt"));
        // No replacement character shows that any cut of the name kept whole two-byte characters.
        EXPECT_FALSE(place.target.contains(QChar::ReplacementCharacter));
        QFile file(place.target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << file.errorString().toStdString();
    }
}

// What is at the target (and its first alternative) before the dump is placed, and
// where the dump must end up; a file that was there must keep its bytes.
TEST(ChapterImportFile, NeverReplacesAFileAlreadyThere) {
    const QByteArray dump = "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n";
    struct Case {
        const char* name;
        QByteArray atTarget;      // empty: no file
        QByteArray atAlternative; // empty: no file
        const char* expected;
    };
    // An identical earlier import at the target is reused. Different content there sends the dump
    // to "movie.chapters.txt", which is reused if identical, and otherwise to a numbered
    // "movie.chapters-2.txt".
    const Case cases[] = {
        {"nothing there", {}, {}, "movie.txt"},
        {"an earlier identical import", dump, {}, "movie.txt"},
        {"the user's own notes", "my notes", {}, "movie.chapters.txt"},
        {"notes and an identical alternative", "my notes", dump, "movie.chapters.txt"},
        {"notes and a different alternative", "my notes", "other", "movie.chapters-2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("movie.txt");
        if (!c.atTarget.isEmpty())
            writeFile(target, c.atTarget);
        if (!c.atAlternative.isEmpty())
            writeFile(dir.filePath("movie.chapters.txt"), c.atAlternative);
        const QString scratch = chapterImportScratchPath(target);
        writeFile(scratch, dump);

        const QString placed = placeImportedChapters(scratch, target);

        EXPECT_EQ(placed, dir.filePath(c.expected));
        EXPECT_EQ(readFile(placed), dump);
        // Whichever name is chosen, the scratch file must be gone afterwards.
        EXPECT_FALSE(QFile::exists(scratch));
        if (!c.atTarget.isEmpty()) {
            EXPECT_EQ(readFile(target), c.atTarget);
        }
        if (!c.atAlternative.isEmpty()) {
            EXPECT_EQ(readFile(dir.filePath("movie.chapters.txt")), c.atAlternative);
        }
    }
}

#include "queue/queue_file.h"

#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace corvane;

namespace {
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(QueueFile, ADamagedOrForeignFileIsSetAsideWithItsBytesAndReadsAsNoJobs) {
    const struct {
        const char* label;
        QByteArray bytes;
        const char* problemStart;
    } cases[] = {
        {"cut short", R"({"format": "corvane-queue", "version": 1, "jobs": [{"vid)", "it is not valid JSON"},
        {"not JSON at all", "\x00\xff\xfe garbage", "it is not valid JSON"},
        {"someone else's", R"({"jobs": []})", "it is not a queue of this program"},
        {"a list", R"([1, 2])", "it is not a queue of this program"},
        {"a later version", R"({"format": "corvane-queue", "version": 9, "jobs": []})",
         "it was written by another"},
        {"a job of the wrong type", R"({"format": "corvane-queue", "version": 1, "jobs": [7]})",
         "job 1 cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(queue_file::kFileName);
        writeAll(path, c.bytes);
        const queue_file::ReadResult result = queue_file::read(path);
        EXPECT_TRUE(result.jobs.empty());
        ASSERT_TRUE(result.problem);
        EXPECT_TRUE(result.problem->startsWith(QLatin1String(c.problemStart)))
            << result.problem->toStdString();
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_FALSE(result.setAsidePath.isEmpty());
        EXPECT_TRUE(QFileInfo(result.setAsidePath).fileName().startsWith("queue.json.invalid-"));
        EXPECT_EQ(readAll(result.setAsidePath), c.bytes);
        // Read again, nothing is there any more: the next start asks nothing.
        EXPECT_FALSE(queue_file::read(path).problem);
    }
}

TEST(QueueFile, MissingFileAndNoJobs) {
    QTemporaryDir dir;
    const QString path = queue_file::pathBeside(dir.filePath("config.ini"));
    EXPECT_EQ(path, dir.filePath("queue.json"));
    const queue_file::ReadResult missing = queue_file::read(path);
    EXPECT_FALSE(missing.problem);
    EXPECT_TRUE(missing.jobs.empty());
    // A queue that ran dry leaves no file behind.
    MuxSetup setup;
    setup.videoInput = dir.filePath("a.h264");
    ASSERT_TRUE(queue_file::write(path, {setup}));
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_TRUE(queue_file::write(path, {}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

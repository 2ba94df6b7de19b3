// Settings saved on a full disk: the save fails and says so, and the file keeps every
// byte it held, however often the user tries.
#include "../support/full_disk.h"
#include "config/config_store.h"
#include "config_test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

TEST(ConfigFullDisk, FailedSaveKeepsTheFileAsItWasAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Runtime"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FullDisk disk(folder);
    if (!disk.real())
        std::cout << "[ note ] no tmpfs could be mounted: the full disk is simulated\n";

    const QString path = QDir(folder).filePath(QStringLiteral("config.ini"));
    ConfigStore config(path);
    ASSERT_TRUE(config.loadAndComplete());
    ASSERT_EQ(config.saveMp4boxPath(QStringLiteral("\"/opt/tools/MP4Box\"")), SaveResult::Saved);
    const QByteArray before = fileBytes(path);
    ASSERT_GT(before.size(), 100);

    disk.fill();
    // The old fault replaced the file with an empty one on every second save.
    for (const QString& value : {QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off")}) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(config.saveAutoClose(value), SaveResult::WriteFailed);
        EXPECT_EQ(fileBytes(path), before);
    }
    EXPECT_FALSE(config.write());
    EXPECT_EQ(fileBytes(path), before);
    // No temporary file stays beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              disk.real() ? QStringList({"config.ini", "filler"}) : QStringList{"config.ini"});

    // With room again, the value kept in memory reaches the file.
    disk.room();
    EXPECT_EQ(config.saveAutoClose(QStringLiteral("off")), SaveResult::Saved);
    EXPECT_TRUE(fileBytes(path).contains("[auto_close_progress_window]\noption = off"));
    EXPECT_TRUE(fileBytes(path).contains("/opt/tools/MP4Box"));
}

} // namespace

// Outputs that cannot be written, or that another job writes, are refused before a
// job starts, naming the output.
#include "check/output_refusal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvane;

TEST(OutputRefusal, RefusesWhatCannotBeWrittenAndOutputsInUse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A link to the folder names the same output another way.
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(dir.path(), link));
    const QString running = dir.filePath(QStringLiteral("a.mp4"));
    const QSet<QString> inUse{outputKey(running)};
    const QString longName = QString(246, QLatin1Char('n')) + QStringLiteral(".mp4"); // 250 bytes
    const QString tooLong = QString(252, QLatin1Char('n')) + QStringLiteral(".mp4");  // 256 bytes

    const struct {
        const char* label;
        QString output;
        QString refusal; // the start of the message; empty: accepted
    } cases[] = {
        {"a free name", dir.filePath(QStringLiteral("b.mp4")), {}},
        {"a 250-byte name", dir.filePath(longName), {}},
        {"a 256-byte name", dir.filePath(tooLong),
         QStringLiteral("The output name \"%1\" is 256 bytes long").arg(tooLong)},
        {"a 128-letter name of two-byte letters",
         dir.filePath(QString(128, QChar(0xE9)) + QStringLiteral(".mp4")),
         QStringLiteral("The output name \"%1.mp4\" is 260 bytes long").arg(QString(128, QChar(0xE9)))},
        {"a missing folder", dir.filePath(QStringLiteral("none/c.mp4")),
         QStringLiteral("The folder of the output \"%1\" does not exist")
             .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("none/c.mp4"))))},
        {"the output of a running job", running,
         QStringLiteral("Another job is already writing \"%1\"").arg(QDir::toNativeSeparators(running))},
        {"the same output through a link and a dot", link + QStringLiteral("/./a.mp4"),
         QStringLiteral("Another job is already writing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<QString> refusal = outputRefusal(c.output, inUse);
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(refusal) << refusal.value_or(QString()).toStdString();
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_TRUE(refusal->startsWith(c.refusal)) << refusal->toStdString();
        }
    }
    // Root may write anywhere: the folder's permissions then refuse nothing.
    if (::geteuid() != 0) {
        const std::optional<QString> refusal = outputRefusal(locked + QStringLiteral("/d.mp4"), {});
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QStringLiteral("cannot be written to")));
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

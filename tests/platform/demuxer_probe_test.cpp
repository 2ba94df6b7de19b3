// FFmpeg's demuxer on a real file and on files no player opens.
#include "platform/demuxer_probe.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

TEST(DemuxerProbe, OpensARealFileAndGivesFFmpegsReasonForOthers) {
    const QString real =
        QDir(corvane::testing::sourceDir()).filePath(QStringLiteral("tests/media/real/mov/bt601.mov"));
    EXPECT_EQ(demuxerOpenFault(real), std::nullopt);

    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text", "not a movie\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QStringLiteral("out.mp4")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const std::optional<QString> fault = demuxerOpenFault(file.fileName());
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->startsWith(QStringLiteral("FFmpeg says \""))) << fault->toStdString();
    }
    EXPECT_TRUE(demuxerOpenFault(dir.filePath(QStringLiteral("missing.mp4"))));
}

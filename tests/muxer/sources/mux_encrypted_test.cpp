// An encrypted track is refused by name before anything is written: its samples
// copied as they are would make a file no player shows.

#include <gtest/gtest.h>

#include <QDir>

#include "muxer/support/mux_test_support.h"

using namespace muxtest;

TEST(MuxEncrypted, AnEncryptedTrackIsRefusedWithItsScheme) {
    WorkDir work;
    const QStringList key{"-encryption_key", "00112233445566778899aabbccddeeff", "-encryption_kid",
                          "00112233445566778899aabbccddeeff"};
    ASSERT_TRUE(ffmpeg(QStringList{"-i", media("with_chapters.mp4"), "-map", "0:v", "-map", "0:a", "-c",
                                   "copy", "-encryption_scheme", "cenc-aes-ctr"} +
                       key + QStringList{work.path("enc.mp4")}));
    const QStringList before = QDir(work.path(".")).entryList(QDir::AllEntries | QDir::Hidden);
    const struct {
        QString add;
        QString error;
    } cases[] = {
        {"enc.mp4",
         R"(Error: "enc.mp4" track 1 (h264) is encrypted (cenc); it cannot be remuxed without its key)"},
        {"enc.mp4#2",
         R"(Error: "enc.mp4" track 2 (aac) is encrypted (cenc); it cannot be remuxed without its key)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add.toStdString());
        const RunResult r = runMuxer({"-add", c.add, "-new", "out.mp4"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errorLines(), QStringList{c.error});
        EXPECT_EQ(QDir(work.path(".")).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
}

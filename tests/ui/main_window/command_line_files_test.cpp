#include "ui/main_window/shell_fixture.h"

#include "ui/main_window/main_panel.h"

namespace corvane::testing {
namespace {

// `corvane a.mp4 b.srt c.m4a` from the folder holding them: relative names are taken
// from the current folder and each file reaches its frame, as a drop of them all would.
TEST_F(ShellTest, FilesOfTheCommandLineFillTheirFrames) {
    includeBoth();
    for (const auto& [media, name] : {std::pair{"video_only.mp4", "a.mp4"},
                                      std::pair{"subtitle.srt", "b.srt"}, std::pair{"audio.m4a", "c.m4a"}})
        ASSERT_TRUE(QFile::copy(testMedia(QString::fromLatin1(media)), QString::fromLatin1(name))) << media;
    MainWindow& w = startWindow();

    // The subtitle and audio first on the line: the video still goes first.
    w.openFiles({QStringLiteral("b.srt"), QStringLiteral("c.m4a"), QStringLiteral("a.mp4")});
    waitForInputs(&w);

    const MuxSetup& setup = w.muxSetup();
    EXPECT_EQ(setup.videoInput, absolute(QStringLiteral("a.mp4")));
    ASSERT_EQ(setup.audioTracks.size(), 1u);
    EXPECT_EQ(setup.audioTracks[0].input, absolute(QStringLiteral("c.m4a")));
    ASSERT_EQ(setup.subtitleTracks.size(), 1u);
    EXPECT_EQ(setup.subtitleTracks[0].input, absolute(QStringLiteral("b.srt")));
    EXPECT_EQ(setup.output, absolute(QStringLiteral("a.muxed_output.mp4")));
    EXPECT_TRUE(dialogs.messageLog().filter(QStringLiteral("Input Not Supported")).isEmpty())
        << dialogs.messageLog().join('\n').toStdString();
}

} // namespace
} // namespace corvane::testing

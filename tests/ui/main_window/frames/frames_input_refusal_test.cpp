#include "frames_fixture.h"

#include "support/widgets/drop_simulator.h"
#include "util/input_file.h"

#include <QElapsedTimer>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace corvane::testing {
namespace {

#ifndef Q_OS_WIN
// A named pipe dropped on the video field is refused by what it is, at once: nothing
// opens it (which would wait for a writer), and the window goes on taking files.
TEST_F(FramesTest, APipeDroppedOnTheVideoFieldIsRefusedWithItsReason) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString pipe = dir.filePath(QStringLiteral("stream.mkv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(dropFiles(control("input_button"), {pipe}));
    waitForInputs();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(dialogs.messageLog(), QStringList{"information|Input Not Supported|" + inputFileRefusal(pipe)});
    EXPECT_TRUE(dialogs.messageLog().value(0).contains("named pipe"));
    EXPECT_FALSE(panel->muxSetup().videoInput);
    EXPECT_TRUE(enabled("input_entry"));

    // Still responsive: the next video is taken as usual.
    const QString video = copyOfMedia(QStringLiteral("video_only.mp4"), QStringLiteral("video.mp4"));
    EXPECT_TRUE(dropFiles(control("input_button"), {video}));
    waitForInputs();
    EXPECT_EQ(panel->muxSetup().videoInput, video);
    EXPECT_EQ(dialogs.messageLog().size(), 1);
}
#endif

} // namespace
} // namespace corvane::testing

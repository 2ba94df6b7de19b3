// File > Exit > Yes while a file is being read that does not answer: the window goes at
// once, whichever reading holds the file, and the reading ending later touches nothing
// of it (the sanitizers would see it).

#include "ui/main_window/shell_fixture.h"

#include "support/stalled_inspector.h"
#include "ui/main_window/frames/video_frame.h"

#include <QElapsedTimer>
#include <QThreadPool>

namespace corvane::testing {
namespace {

const QString kExitBox = QStringLiteral(
    "yesno|Prompt|Are you sure you want to exit the program?\n\n     Note: This will end all current tasks!");

class ExitWhileReading : public ShellTest {
  public:
    ~ExitWhileReading() override {
        window.reset();
        if (stalled)
            stalled->release();
        EXPECT_TRUE(waitForDetachedWork());
    }

    // A window whose readings of the files given to stalled->stall() never end.
    MainWindow& startWithStalledReadings() {
        stalled = std::make_unique<StalledInspector>();
        config = std::make_unique<ConfigStore>(kDefaultConfigPath);
        services = std::make_unique<Services>(Services{*config, *stalled, dialogs, tools, browser, jobs});
        window = std::make_unique<MainWindow>(*services);
        QObject::connect(window.get(), &MainWindow::programEnded, [this] { ++programEnded; });
        window->startUp();
        dialogs.calls.clear();
        return *window;
    }

    std::unique_ptr<StalledInspector> stalled;
};

TEST_F(ExitWhileReading, ExitEndsTheWindowAtOnceWhateverReadsTheFile) {
    struct Case {
        const char* name;
        // Starts the reading of `path` the way the user would.
        void (*start)(MainWindow& window, const QString& path);
    };
    const Case cases[] = {
        {"a drop being sorted", [](MainWindow& w, const QString& path) { w.openFiles({path}); }},
        {"the video frame's reading",
         [](MainWindow& w, const QString& path) { w.findChild<VideoFrame*>()->takePath(path); }},
    };
    includeBoth();
    const QString video = absolute(QStringLiteral("share.mkv"));
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("plain.mkv")), video));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& w = startWithStalledReadings();
        stalled->stall(video);
        c.start(w, video);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stalled->stalledNow() == 1; }, 10000));

        dialogs.yesNoAnswers = {true};
        trigger({QStringLiteral("File"), QStringLiteral("Exit")});
        EXPECT_EQ(dialogs.messageLog(), QStringList{kExitBox});
        EXPECT_GE(programEnded, 1);
        // The program's end waits for Qt's pool: the reading is not on it.
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QElapsedTimer clock;
        clock.start();
        window.reset();
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(stalled->stalledNow(), 1); // still held: nothing waited for it

        // The reading ends after the window is gone, and posts nothing to it.
        stalled->release();
        ASSERT_TRUE(waitForDetachedWork());
        QCoreApplication::processEvents();
        programEnded = 0;
        dialogs.calls.clear();
    }
}

} // namespace
} // namespace corvane::testing

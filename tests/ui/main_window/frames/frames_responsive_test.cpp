// Reading a video never holds up the window: a slow file leaves every control usable,
// can be replaced, removed or given up on, and its late answer is dropped.
#include "frames_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

namespace corvane::testing {
namespace {

class FramesResponsiveTest : public FramesTest {
  protected:
    QString slow;  // a real MP4 with chapters whose reading the test holds up
    QString quick; // another video, read at once

    void SetUp() override {
        FramesTest::SetUp();
        slow = copyOfMedia("with_chapters.mp4", "slow.mp4");
        quick = copyOfMedia("video_only.mp4", "quick.mp4");
        media.held << slow;
        // The held file's late answer would show this title if it were taken.
        media.cannedFrom(slow, [](MediaReport& report) {
            for (MediaTrack& track : report.tracks)
                if (track.type == QLatin1String("Video"))
                    track.values.insert(media_field::kTitle, QStringLiteral("Late Title"));
        });
    }
    void TearDown() override { media.release = true; }

    // Starts reading the held file through "Open File", without waiting for it.
    void startSlowVideo() {
        dialogs.openAnswers.push_back(slow);
        control<QPushButton>("input_button")->click();
        ASSERT_TRUE(panel->inputsBusy());
    }

    // The longest pause between ticks of a 10 ms timer over ms milliseconds.
    static qint64 longestTimerGap(int ms) {
        QElapsedTimer clock, sinceTick;
        clock.start();
        sinceTick.start();
        qint64 longest = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        timer.start(10);
        while (clock.elapsed() < ms)
            QTest::qWait(5);
        return std::max(longest, sinceTick.elapsed());
    }
};

TEST_F(FramesResponsiveTest, WindowStaysUsableWhileAVideoIsRead) {
    startSlowVideo();
    EXPECT_EQ(text("input_entry"), QStringLiteral("Reading slow.mp4\u2026"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("Reading slow.mp4\u2026"));
    EXPECT_LT(longestTimerGap(400), 100);
    for (const char* name : {"input_button", "delete_input_button", "audio_input_button",
                             "subtitle_input_button", "chapter_input_button", "output_button"})
        EXPECT_TRUE(enabled(name)) << name;
    // The window closes while the reading goes on; the frame's end stops the reading.
    window->close();
    EXPECT_FALSE(window->isVisible());
    window.reset();
    SUCCEED();
}

TEST_F(FramesResponsiveTest, AReplacedOrRemovedVideoLeavesNoLateAnswer) {
    // Replaced: the second video's values stand, the first one's answer never lands.
    startSlowVideo();
    openThrough("input_button", quick);
    media.release = true;
    QTest::qWait(200);
    waitForInputs();
    EXPECT_EQ(panel->muxSetup().videoInput, quick);
    EXPECT_EQ(text("input_entry"), quick);
    EXPECT_NE(text("video_title_entrybox"), QStringLiteral("Late Title"));
    EXPECT_TRUE(tools.calls.empty()) << "a chapter import started for the replaced video";

    // Removed with "X" while it is read: nothing stays, nothing arrives later.
    media.release = false;
    startSlowVideo();
    control<QPushButton>("delete_input_button")->click();
    EXPECT_FALSE(panel->inputsBusy());
    media.release = true;
    QTest::qWait(200);
    EXPECT_FALSE(panel->muxSetup().videoInput);
    EXPECT_EQ(text("input_entry"), QString());
    EXPECT_NE(text("video_title_entrybox"), QStringLiteral("Late Title"));
}

// A reading that takes too long asks whether to keep waiting: "No" gives the video
// up, "Yes" waits on and takes the answer when it comes.
TEST_F(FramesResponsiveTest, ALongReadingAsksWhetherToWait) {
    panel->findChild<VideoFrame*>()->setPatienceMs(50);
    struct Row {
        bool keepWaiting;
        bool videoTaken;
    } rows[] = {{false, false}, {true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keepWaiting ? "keep waiting" : "give up");
        media.release = false;
        dialogs.calls.clear();
        dialogs.yesNoAnswers = {row.keepWaiting};
        startSlowVideo();
        for (int waited = 0; dialogs.callsOf("yesno").empty() && waited < 5000; waited += 5)
            QTest::qWait(5);
        ASSERT_EQ(dialogs.callsOf("yesno").size(), 1u);
        EXPECT_TRUE(dialogs.callsOf("yesno")[0].text.startsWith("\"slow.mp4\" is still being read."));
        EXPECT_EQ(panel->inputsBusy(), row.keepWaiting);
        dialogs.yesNoAnswers = {true}; // later questions, should any come, keep waiting
        media.release = true;
        waitForInputs();
        EXPECT_EQ(panel->muxSetup().videoInput.has_value(), row.videoTaken);
        EXPECT_EQ(text("input_entry"), row.videoTaken ? slow : QString());
    }
}

// A subtitle under a video's name is refused from its first bytes, at once, with the
// message any unsupported file gets, whether opened or dropped: MediaInfo, which would
// parse all of a large one, is never asked (the file is held, so asking would stall).
TEST_F(FramesResponsiveTest, TextNamedAsVideoIsRefused) {
    const QString fake = copyOfMedia("subtitle.srt", "cues.mp4");
    media.held << fake;
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "opened");
        dialogs.calls.clear();
        if (dropped) {
            panel->takeDroppedFiles({fake});
        } else {
            dialogs.openAnswers.push_back(fake);
            control<QPushButton>("input_button")->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageLog().isEmpty(); }, 5000));
        EXPECT_EQ(dialogs.messageLog(), QStringList{QStringLiteral("information|Input Not Supported|") +
                                                    unsupportedFileMessage(fake)});
        EXPECT_FALSE(panel->muxSetup().videoInput);
        EXPECT_EQ(text("input_entry"), QString());
        EXPECT_TRUE(control<QLineEdit>("input_entry")->isEnabled());
    }
}

} // namespace
} // namespace corvane::testing

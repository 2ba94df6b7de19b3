/*
 * Clicks each Open File button in turn, with the dialog's answer queued in the fixture's dialogs,
 * and checks the folder each open dialog was given to start in. Each step's expected folder
 * depends on what the steps before it chose, so the order of the steps matters.
 */
#include "ui/main_window/shell_fixture.h"

#include <QPushButton>

namespace corvane::testing {
namespace {

// Every "Open File" dialog starts in the folder of the last file chosen in one, the
// first at "/"; a cancelled dialog changes nothing.
TEST_F(ShellTest, OpenFileDialogsStartWhereTheLastFileWasChosen) {
    includeBoth();
    // The video sits three folders deep, so the second step shows that the whole parent path is
    // kept as the start folder and not only the first folder.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("one/two/three")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("sound")));
    const QString video = absolute(QStringLiteral("one/two/three/a.mp4"));
    const QString sound = absolute(QStringLiteral("sound/b.m4a"));
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video_only.mp4")), video));
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("audio.m4a")), sound));
    MainWindow& w = startWindow();

    struct Step {
        const char* button;
        QString answer; // the file chosen; empty: cancelled
        QString startFolder;
    };
    // Each row's startFolder is the folder of the last non-empty answer above it. For example, the
    // subtitle row expects sound because the audio row chose sound/b.m4a, and the chapter row
    // still expects sound because the subtitle row was cancelled.
    const Step steps[] = {
        {"input_button", video, QStringLiteral("/")},
        {"audio_input_button", sound, absolute(QStringLiteral("one/two/three"))},
        {"subtitle_input_button", QString(), absolute(QStringLiteral("sound"))},
        {"chapter_input_button", QString(), absolute(QStringLiteral("sound"))},
    };
    for (const Step& step : steps) {
        // This is cleared every round so that callsOf sees only this click's dialog, and exactly
        // one open call is expected from it.
        dialogs.calls.clear();
        dialogs.openAnswers = {step.answer};
        auto* button = w.findChild<QPushButton*>(QString::fromLatin1(step.button));
        ASSERT_NE(button, nullptr) << step.button;
        button->click();
        const auto opens = dialogs.callsOf(QStringLiteral("open"));
        ASSERT_EQ(opens.size(), 1u) << step.button;
        EXPECT_EQ(opens[0].text, step.startFolder) << step.button;
    }
}

} // namespace
} // namespace corvane::testing

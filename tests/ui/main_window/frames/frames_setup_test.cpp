// The panel as a view of the one setup: dropped names reach the command untouched,
// titles the muxer would misread are refused as typed, and a setup put back shows
// every tab and field as it was.

#include "frames_fixture.h"

#include "mux/mux_command.h"
#include "support/widgets/drop_simulator.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/track_choice/track_choice_window.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QProcess>
#include <QTabWidget>

namespace corvane::testing {
namespace {

// Fixture for the panel-as-setup tests. It turns chapter import off in SetUp, so opening a video
// runs no chapter dump and adds no chapters of its own. The chapter input then holds only what a
// test gives it, which keeps the command's argument count fixed.
class SetupViewTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
    }
    // Forms the command exactly as a job would, from the panel's current setup, with the built
    // MP4Box path passed through quotedPath. Every check below reads this fresh result rather than
    // a cached one.
    MuxCommand command() const { return MuxCommand::form(quotedPath(builtMp4box()), panel->muxSetup()); }
    // Returns null when no track-choice window is a child of the main window; callers use that
    // null to tell that the file they opened needed no choice.
    TrackChoiceWindow* choiceWindow() const { return window->findChild<TrackChoiceWindow*>(); }
    // Runs pending deleteLater deletions so that a closed choice window or a removed tab page is
    // really gone before the next findChild, which could otherwise still return it.
    void settle() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(SetupViewTest, DroppedNamesReachTheCommandUnchanged) {
    // Each name mixes braces, unbalanced braces, doubled and trailing spaces, quotes, an
    // apostrophe, '#' and ':' (both of which also appear in the command's own "#1:" track suffix)
    // or non-ASCII text including a character outside the BMP; the command must carry every one
    // through byte for byte.
    const QString names[] = {
        "{2} Cut",    "Cut {2}",
        "Cut {2",     "Cut 2}",
        "a  b ",      "say \"hi\" it's",
        "#1: best#2", QString::fromUtf16(u"\u00e9t\u00e9 \u65e5\u672c \U0001F3AC"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // All four copies share one base name, so the video's sibling prompt can name the .m4a and
        // .srt of that same name.
        const QString video = copyOfMedia("video_only.mp4", name + ".mp4");
        const QString audio = copyOfMedia("audio.m4a", name + ".m4a");
        const QString subtitle = copyOfMedia("subtitle.srt", name + ".srt");
        const QString chapters = copyOfMedia("chapters.txt", name + ".txt");
        // With one video, audio, subtitle and chapter file the command has 10 arguments, and the
        // four inputs sit at indices 1, 3, 5 and 7. Each media input must begin with its exact
        // path followed by "#1:". Taking the first path length plus 3 characters checks exactly
        // that: for "a.mp4" (5 characters) the first 8 must be "a.mp4#1:". The chapters argument
        // carries the video's 23.976 rate instead.
        const auto expectInCommand = [&] {
            const MuxCommand cmd = command();
            ASSERT_TRUE(cmd.ok());
            ASSERT_EQ(cmd.arguments.size(), 10);
            EXPECT_EQ(cmd.arguments[1].left(video.size() + 3), video + "#1:");
            EXPECT_EQ(cmd.arguments[3].left(audio.size() + 3), audio + "#1:");
            EXPECT_EQ(cmd.arguments[5].left(subtitle.size() + 3), subtitle + "#1:");
            EXPECT_EQ(cmd.arguments[7], chapters + ":fps=23.976");
            // The fields show the dropped paths as given, not a rewritten form.
            EXPECT_EQ(text("input_entry"), video);
            EXPECT_EQ(text("audio_input_entry"), audio);
        };

        // One file at a time, each on its own field. The video alone asks whether to add
        // the two files beside it (answered no, as the user places them himself).
        panel->clearInputs();
        // Clears the dialog log so the only entry checked is the prompt raised by this video drop.
        dialogs.calls.clear();
        ASSERT_TRUE(dropFiles(control("input_entry"), {video}));
        waitForInputs();
        // Only the audio and subtitle siblings are offered; the chapters .txt beside the video is
        // not part of the prompt.
        EXPECT_EQ(dialogs.messageLog(),
                  QStringList("yesno|Also Add|Also add: " + name + ".m4a, " + name + ".srt?"));
        dialogs.calls.clear();
        ASSERT_TRUE(dropFiles(control("audio_input_entry"), {audio}));
        waitForInputs();
        ASSERT_TRUE(dropFiles(control("subtitle_input_button"), {subtitle}));
        waitForInputs();
        ASSERT_TRUE(dropFiles(control("chapter_input_entry"), {chapters}));
        waitForInputs();
        expectInCommand();

        // All four at once, anywhere: nothing beside the video is left to offer.
        panel->clearInputs();
        // The same four files, dropped together in reverse order onto the chapter field, must give
        // the same command as the one-at-a-time route. This shows a multi-file drop is sorted by
        // file type, not by the field it lands on.
        ASSERT_TRUE(dropFiles(control("chapter_input_entry"), {chapters, subtitle, audio, video}));
        waitForInputs();
        ASSERT_TRUE(panel->muxSetup().chapterInput.has_value());
        expectInCommand();
        // No prompt here, because the video's siblings arrive in the same drop.
        EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();

        // The muxer finds every one of those files by the names the command gives.
        const MuxCommand cmd = command();
        // Runs the formed command for real. Merged channels put the muxer's error text into the
        // failure message, and the wait is bounded at 60 seconds.
        QProcess muxer;
        muxer.setProcessChannelMode(QProcess::MergedChannels);
        muxer.start(cmd.program, cmd.arguments);
        ASSERT_TRUE(muxer.waitForFinished(60000));
        EXPECT_EQ(muxer.exitCode(), 0) << muxer.readAll().toStdString();
        // The setup's lastOutput names the file the muxer wrote, so it must exist after a zero
        // exit.
        EXPECT_TRUE(QFile::exists(panel->muxSetup().lastOutput));
    }
}

TEST_F(SetupViewTest, TitleThatWouldBeReadAsAnOptionIsRefusedAsTyped) {
    openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4"));
    // Each case gives the text typed, what the field must keep, and the option key its tooltip
    // must name; an empty key means no tooltip. Keys arrive one by one, so the refusal strikes
    // only at the "=" that completes a key. "Commentary:lang=" keeps "Commentary:lang", while
    // "Signs: songs #2" has a colon but no key and is kept whole.
    const struct {
        const char* field;
        QString typed, kept, key;
    } cases[] = {
        // The key's "=" is refused; the field says why until the next accepted change.
        {"video_title_entrybox", "Commentary:lang=", "Commentary:lang", ":lang="},
        {"video_title_entrybox", "a:delay=", "a:delay", ":delay="},
        {"subtitle_title_entrybox", "x #\"1\":ID=", "x #\"1\":ID", ":ID="},
        {"subtitle_title_entrybox", "Signs: songs #2", "Signs: songs #2", ""},
    };
    openThrough("subtitle_input_button", copyOfMedia("subtitle.srt", "s.srt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto* field = control<QLineEdit>(c.field);
        // Clearing first lets each case start from an empty field; the accepted last case shows
        // the earlier refusal's tooltip is gone.
        field->clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), c.kept);
        if (c.key.isEmpty())
            EXPECT_TRUE(field->toolTip().isEmpty());
        else
            EXPECT_TRUE(field->toolTip().contains(c.key)) << field->toolTip().toStdString();
    }
    // Only the accepted title reaches the first subtitle track, and the command still forms with
    // it.
    EXPECT_EQ(panel->muxSetup().subtitleTracks[0].title, QString("Signs: songs #2"));
    EXPECT_TRUE(command().ok());
}

// Builds a rich setup (three audio tabs, two subtitle tabs, chapters, a moved default per kind),
// loads something else, then puts the saved setup back with showSetup. The restored setup and its
// command must equal the saved ones, and each widget must show the saved value.
TEST_F(SetupViewTest, ShownSetupRestoresEveryTabAndField) {
    openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4"));
    control<QComboBox>("video_combo_language")->setCurrentText("German");
    control<QLineEdit>("video_title_entrybox")->setText("Main");
    // Index 2 of this combo is the entry shown as "Profile 8.1" after the restore.
    control<QComboBox>("dolby_v_profile_combo")->setCurrentIndex(2);
    const char* audioFiles[] = {"audio.m4a", "audio.ac3", "three_audio.mp4"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            control<QPushButton>("add_audio_track_button")->click();
        // The first tab's controls have no suffix and later tabs add "_<n>", so i = 1 gives "_2"
        // and i = 2 gives "_3".
        const QByteArray suffix = i == 0 ? QByteArray() : "_" + QByteArray::number(i + 1);
        openThrough(("audio_input_button" + suffix).constData(),
                    copyOfMedia(audioFiles[i], QString("a%1_").arg(i) + audioFiles[i]));
        // Only a file that needs a track choice leaves a choice window open. Picking index 2 there
        // yields the chosenId 4 asserted below.
        if (TrackChoiceWindow* choice = choiceWindow()) {
            choice->choiceMenu()->setCurrentIndex(2);
            choice->chooseButton()->click();
            settle();
        }
        control<QLineEdit>(("audio_title_entrybox" + suffix).constData())
            ->setText(QString("Track %1").arg(i));
        // The delay is typed into the spin box's inner line edit, giving 0, -100 and -200. The
        // third tab's "-200" is checked after the restore.
        control<QAbstractSpinBox>(("audio_delay_spinbox" + suffix).constData())
            ->findChild<QLineEdit*>()
            ->setText(QString::number(-100 * i));
    }
    control<QComboBox>("audio_language_2")->setCurrentText("Japanese");
    control<QPushButton>("add_subtitle_track_button")->click();
    openThrough("subtitle_input_button", copyOfMedia("subtitle.srt", "s1.srt"));
    openThrough("subtitle_input_button_2", copyOfMedia("subtitle_second.srt", "s2.srt"));
    control<QLineEdit>("subtitle_title_entrybox_2")->setText("Forced");
    control<QComboBox>("subtitle_language")->setCurrentText("French");
    openThrough("chapter_input_button", copyOfMedia("chapters.txt", "c.txt"));
    // Clicking these boxes moves each kind's default from the first tab to audio tab 3 and
    // subtitle tab 2.
    control<QCheckBox>("audio_default_checkbox_3")->click();
    control<QCheckBox>("subtitle_default_checkbox_2")->click();
    const MuxSetup before = panel->muxSetup();
    const MuxCommand formed = command();
    ASSERT_TRUE(formed.ok());
    ASSERT_EQ(before.audioTracks.size(), 3u);
    ASSERT_EQ(before.audioTracks[2].chosenId, 4); // the video is track 1

    // Something else in the window first, then the setup put back.
    panel->clearInputs();
    openThrough("input_button", copyOfMedia("video_only.mp4", "other.mp4"));
    panel->showSetup(before);
    // The restore rebuilds tabs, and removed pages are only deleted once deferred deletions run.
    settle();

    // Equality of the whole setup covers every track field; the command's view form and arguments
    // are compared as well.
    EXPECT_EQ(panel->muxSetup(), before);
    EXPECT_EQ(command().viewForm, formed.viewForm);
    EXPECT_EQ(command().arguments, formed.arguments);
    EXPECT_EQ(panel->audioFrame()->trackCount(), 3);
    EXPECT_EQ(panel->subtitleFrame()->findChild<QTabWidget*>()->count(), 2);
    EXPECT_EQ(text("input_entry"), *before.videoInput);
    EXPECT_EQ(text("fps_entry"), "23.976");
    EXPECT_EQ(comboText("video_combo_language"), "German");
    EXPECT_EQ(comboText("dolby_v_profile_combo"), "Profile 8.1");
    EXPECT_EQ(text("audio_input_entry_3"), *before.audioTracks[2].input);
    EXPECT_EQ(text("audio_title_entrybox_2"), "Track 1");
    EXPECT_EQ(comboText("audio_language_2"), "Japanese");
    EXPECT_EQ(control<QAbstractSpinBox>("audio_delay_spinbox_3")->text(), "-200");
    EXPECT_EQ(text("subtitle_title_entrybox_2"), "Forced");
    // Only the restored defaults may be checked: the first tabs' boxes must show unchecked here.
    for (const char* box :
         {"audio_default_checkbox", "audio_default_checkbox_2", "subtitle_default_checkbox"})
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    EXPECT_TRUE(control<QCheckBox>("audio_default_checkbox_3")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("subtitle_default_checkbox_2")->isChecked());
    EXPECT_EQ(comboText("subtitle_language"), "French");
    EXPECT_EQ(text("chapter_input_entry"), *before.chapterInput);
    EXPECT_EQ(text("output_entry"), *before.output);
    // After the restore the window is unlocked as after an accepted video: start and the third
    // audio title are enabled, and the video field is locked.
    EXPECT_TRUE(enabled("start_button"));
    EXPECT_TRUE(enabled("audio_title_entrybox_3"));
    EXPECT_FALSE(enabled("input_entry"));
}

} // namespace
} // namespace corvane::testing

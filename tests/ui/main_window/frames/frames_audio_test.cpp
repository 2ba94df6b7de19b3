/*
 * Tests of the Audio tab: each one opens a file through the audio input button, then checks the
 * mux setup, the widgets and the dialog log. SetUp loads a video-only movie first, with chapter
 * import off, so every test begins with a video input and no chapter input from it. A file with
 * one audio track gets a single "Only One Track" choice and no window. A file with several opens a
 * modal TrackChoiceWindow, whose labels and IDs are checked against the tracks that audioTracks
 * reads back from the same file. Refused files (no audio, unsupported extension) put the language
 * and the delay back to their defaults.
 */
#include "frames_fixture.h"

#include "media/audio_track_description.h"
#include "ui/common/hover_button.h"
#include "ui/track_choice/track_choice_window.h"

#include <QAbstractSpinBox>
#include <QFileInfo>

namespace corvane::testing {
namespace {

class AudioFrameTest : public FramesTest {
  protected:
    // Chapter import is turned off before the video is opened, so the tests below see no chapter
    // input coming from it.
    void SetUp() override {
        FramesTest::SetUp();
        config.saveChapImport("off");
        openThrough("input_button", copyOfMedia("video_only.mp4", "movie.mp4"));
    }

    // Null when the main window has no TrackChoiceWindow child, which is how a test tells that no
    // choice was offered.
    TrackChoiceWindow* choiceWindow() const { return window->findChild<TrackChoiceWindow*>(); }
    QString delayText() const { return control<QAbstractSpinBox>("audio_delay_spinbox")->text(); }
    // Types into the spin box's own line edit rather than calling a value setter, so the delay
    // reaches the box as text, the same text that delayText reads back.
    void setDelay(const QString& t) const {
        auto* edit = control<QAbstractSpinBox>("audio_delay_spinbox")->findChild<QLineEdit*>();
        edit->setText(t);
    }
    // Every Audio track of a file, as MediaInfo reports it.
    std::vector<MediaTrack> audioTracks(const QString& path) const {
        std::vector<MediaTrack> out;
        const std::optional<MediaReport> report = media.inspect(path);
        // Only tracks of type "Audio" are copied, in report order, so index i here lines up with
        // choice i in the setup and in the menu.
        for (const MediaTrack* t : report->tracksOfType("Audio"))
            out.push_back(*t);
        return out;
    }
};

TEST_F(AudioFrameTest, SingleTrackFilesNeedNoChoice) {
    const struct {
        QString file;
        int id;
    } cases[] = {{"audio.m4a", 1}, {"audio.ac3", 1}, {"audio.aac", 1}};
    // All cases share one panel, so each open replaces audioTracks[0] from the case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = copyOfMedia(c.file, "in_" + c.file);
        openThrough("audio_input_button", path);
        EXPECT_EQ(choiceWindow(), nullptr);
        const MuxSetup& setup = panel->muxSetup();
        EXPECT_EQ(setup.audioTracks[0].input, path);
        ASSERT_EQ(setup.audioTracks[0].choices.size(), 1u);
        EXPECT_EQ(setup.audioTracks[0].choices[0], (TrackChoice{c.id, "Only One Track"}));
        EXPECT_EQ(setup.audioTracks[0].chosenId, c.id);
        EXPECT_EQ(text("audio_input_entry"), path);
        EXPECT_FALSE(enabled("audio_input_entry"));
        EXPECT_TRUE(enabled("audio_title_entrybox"));
        EXPECT_TRUE(dialogs.messageLog().isEmpty());
    }
}

TEST_F(AudioFrameTest, SeveralTracksOpenTheChoiceWindow) {
    for (const QString file : {"three_audio.mp4", "twelve_audio.mp4"}) {
        SCOPED_TRACE(file.toStdString());
        const QString path = copyOfMedia(file, "in_" + file);
        openThrough("audio_input_button", path);

        TrackChoiceWindow* choice = choiceWindow();
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->isVisible());
        EXPECT_EQ(choice->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(choice->windowFlags() & Qt::FramelessWindowHint);
        // While the modal choice is open, the main window is dimmed to 0.8 opacity; it goes back
        // to 1.0 once a track is chosen.
        EXPECT_EQ(choice->size(), QSize(480, 180));
        EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.8);

        const std::vector<MediaTrack> tracks = audioTracks(path);
        const MuxSetup& setup = panel->muxSetup();
        ASSERT_EQ(setup.audioTracks[0].choices.size(), tracks.size());
        ASSERT_EQ(choice->choiceMenu()->count(), static_cast<int>(tracks.size()));
        for (size_t i = 0; i < tracks.size(); ++i) {
            // The "#n" in a label is the track's position counted from 1, while the id comes from
            // the file's ID field; for example, the third audio track is labelled "Track #3:   |
            // ..." whatever its ID is.
            const QString label = trackChoiceLabel(static_cast<int>(i) + 1, describeAudioTrack(tracks[i]));
            EXPECT_TRUE(label.startsWith(QString("Track #%1:   |  ").arg(i + 1)));
            EXPECT_EQ(setup.audioTracks[0].choices[i].label, label);
            EXPECT_EQ(setup.audioTracks[0].choices[i].id, tracks[i].value("ID")->toInt());
            EXPECT_EQ(choice->choiceMenu()->itemText(static_cast<int>(i)), label);
        }
        EXPECT_EQ(setup.audioTracks[0].chosenId, setup.audioTracks[0].choices[0].id);

        // The pick is kept when the window closes; the main window is opaque again.
        choice->choiceMenu()->setCurrentIndex(2);
        EXPECT_EQ(setup.audioTracks[0].chosenId, setup.audioTracks[0].choices[2].id);
        choice->chooseButton()->click();
        EXPECT_FALSE(choice->isVisible());
        EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
        EXPECT_EQ(setup.audioTracks[0].chosen(), &setup.audioTracks[0].choices[2]);
        // The closed window only disappears once posted deferred deletes are handled; flushing
        // them here lets the null check pass and keeps the next file's open from finding this
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(choiceWindow(), nullptr);
    }
}

TEST_F(AudioFrameTest, TrackWithoutAnIdIsReportedAndNotOffered) {
    const QString path = copyOfMedia("three_audio.mp4", "no_id.mp4");
    // Only the track titled "German Stereo" loses its ID, so one error is logged and that track is
    // left out; the two that remain keep their positions as #1 and #3.
    media.cannedFrom(path, [](MediaReport& r) {
        for (MediaTrack& t : r.tracks)
            if (t.type == "Audio" && t.value("Title") == QString("German Stereo"))
                t.values.remove("ID");
    });
    openThrough("audio_input_button", path);
    EXPECT_EQ(dialogs.messageLog(), QStringList("error|Error!|Cannot auto detect track ID"));
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_EQ(setup.audioTracks[0].choices.size(), 2u);
    EXPECT_TRUE(setup.audioTracks[0].choices[0].label.startsWith("Track #1:   "));
    EXPECT_TRUE(setup.audioTracks[0].choices[1].label.startsWith("Track #3:   "));
    ASSERT_NE(choiceWindow(), nullptr);
    EXPECT_EQ(choiceWindow()->choiceMenu()->count(), 2);
    // Choosing closes the still-open window, so it does not outlive the test.
    choiceWindow()->chooseTrack();
}

TEST_F(AudioFrameTest, LongTitlesAreCutInTheChoiceLabels) {
    openThrough("audio_input_button", copyOfMedia("long_titles.mp4", "titles.mp4"));
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_EQ(setup.audioTracks[0].choices.size(), 2u);
    // sixty is 60 characters long (6 + 54) and fifty is exactly 50 (6 + 44): a title over 50 is
    // cut to its first 50 characters plus "...", while one of exactly 50 is shown whole.
    const QString sixty = QString("Sixty-") + QString(54, '0');
    const QString fifty = QString("Fifty-") + QString(44, '0');
    EXPECT_TRUE(setup.audioTracks[0].choices[0].label.contains("|  Title: " + sixty.left(50) + "...  |"));
    EXPECT_TRUE(setup.audioTracks[0].choices[1].label.contains("|  Title: " + fifty + "  |"));
    choiceWindow()->chooseTrack();
}

TEST_F(AudioFrameTest, FileWithoutAudioIsRefusedWithItsName) {
    // Language and delay are set away from their defaults first, so that the reset after the
    // refusal can be seen.
    control<QComboBox>("audio_language")->setCurrentIndex(3);
    setDelay("300");
    const QString path = copyOfMedia("video_only.mp4", "pictures only.mp4");
    openThrough("audio_input_button", path);
    EXPECT_EQ(dialogs.messageLog(),
              QStringList(
                  "information|Info|\"pictures only.mp4\"\n\nhas 0 audio streams, please open a file with at "
                  "least 1 audio stream."));
    EXPECT_FALSE(panel->muxSetup().audioTracks[0].input);
    EXPECT_EQ(text("audio_input_entry"), "");
    EXPECT_FALSE(enabled("audio_input_entry"));
    EXPECT_TRUE(enabled("audio_title_entrybox"));
    EXPECT_EQ(control<QComboBox>("audio_language")->currentIndex(), 0);
    EXPECT_EQ(delayText(), "0");
}

TEST_F(AudioFrameTest, RefusedExtensionResetsDelayAndLanguage) {
    control<QComboBox>("audio_language")->setCurrentIndex(3);
    setDelay("300");
    // The .wav path is never copied into the folder; the refusal comes with the message that
    // unsupportedFileMessage builds for that path.
    openThrough("audio_input_button", dir.filePath("sound.wav"));
    EXPECT_EQ(dialogs.messageLog(), QStringList("information|Input Not Supported|" +
                                                unsupportedFileMessage(dir.filePath("sound.wav"))));
    EXPECT_FALSE(panel->muxSetup().audioTracks[0].input);
    EXPECT_TRUE(enabled("audio_input_entry"));
    EXPECT_EQ(control<QComboBox>("audio_language")->currentIndex(), 0);
    EXPECT_EQ(delayText(), "0");
}

// A delay typed before opening is kept across both opens, while language and title are replaced by
// what each file reports.
TEST_F(AudioFrameTest, LanguageAndTitleComeFromTheFileWhileTheDelayStays) {
    setDelay("-500");
    openThrough("audio_input_button", copyOfMedia("with_chapters.mp4", "a.mp4"));
    EXPECT_EQ(comboText("audio_language"), "French");
    EXPECT_EQ(text("audio_title_entrybox"), "French Stereo");
    EXPECT_EQ(titleOption(panel->muxSetup().audioTracks[0].title), ":name=French Stereo");
    EXPECT_EQ(delayText(), "-500");
    openThrough("audio_input_button", copyOfMedia("audio.m4a", "b.m4a"));
    EXPECT_EQ(comboText("audio_language"), "English");
    EXPECT_EQ(delayText(), "-500");
    EXPECT_EQ(panel->muxSetup().audioTracks[0].delayMs, -500);
}

// With nothing loaded, delete leaves language and delay alone; once a file is loaded, delete
// resets them to index 0 and "0".
TEST_F(AudioFrameTest, RemoveButtonKeepsLanguageAndDelayWhenNothingIsLoaded) {
    control<QComboBox>("audio_language")->setCurrentIndex(2);
    setDelay("250");
    control<QPushButton>("delete_audio_input_button")->click();
    EXPECT_EQ(control<QComboBox>("audio_language")->currentIndex(), 2);
    EXPECT_EQ(delayText(), "250");
    EXPECT_TRUE(dialogs.messageLog().isEmpty());

    openThrough("audio_input_button", copyOfMedia("audio.m4a", "b.m4a"));
    control<QPushButton>("delete_audio_input_button")->click();
    EXPECT_FALSE(panel->muxSetup().audioTracks[0].input);
    EXPECT_EQ(control<QComboBox>("audio_language")->currentIndex(), 0);
    EXPECT_EQ(delayText(), "0");
    EXPECT_EQ(text("audio_input_entry"), "");
    EXPECT_FALSE(enabled("audio_title_entrybox"));
    EXPECT_TRUE(enabled("audio_input_button"));
    EXPECT_EQ(panel->muxSetup().audioTracks[0].choices.size(),
              1u); // choices are left as they were
}

} // namespace
} // namespace corvane::testing

// The whole program driven as a user drives it: the real main window after start-up,
// real MediaInfo, the included muxer and mkvextract from the Apps folder, drops and
// button clicks, scripted answers for every box and dialog.

#include "support/process_probe.h"
#include "ui/main_window/shell_fixture.h"

#include "support/widgets/drop_simulator.h"
#include "ui/command_viewer/command_viewer.h"
#include "ui/common/hover_button.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "ui/job/progress_window.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/main_panel.h"
#include "ui/quarlen/quarlen_launcher.h"
#include "ui/quarlen/quarlen_window.h"
#include "ui/track_choice/track_choice_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane::testing {
namespace {

// Time allowed for a real muxer job to finish, far above what the small test media need.
constexpr int kJobTimeoutMs = 60000;

// CRLF is folded to LF so chapter files written on any platform compare with the test's text. A
// file that cannot be opened gives an empty array.
QByteArray textOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace("\r\n", "\n") : QByteArray();
}

// ShellTest with helpers that drive the real main window by widget object name, just as the user's
// clicks and drops would.
class EndToEnd : public ShellTest {
  public:
    void SetUp() override {
        ShellTest::SetUp();
        includeBoth();
        // Relative to the working folder; userFile turns names under it into absolute paths, and
        // copyOfMedia needs the folder to exist.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("user files")));
    }

    void TearDown() override {
#ifndef Q_OS_WIN
        // feed_ is only opened by the exit test; closing it before the shell's teardown drops the
        // pipe's last writer.
        if (feed_ >= 0)
            ::close(feed_);
#endif
        ShellTest::TearDown();
    }

    // Writes a config with debug "Default", auto-close off and the given reset-on-start choice,
    // then starts the window. Every MuxJob the launcher starts is recorded in started. The two
    // start-up messages are checked, then cleared, so each test sees only its own dialogs.
    MainWindow& start(const QString& resetOnStart = QStringLiteral("off")) {
        ConfigValues values;
        values.debug = QStringLiteral("Default");
        values.autoClose = QStringLiteral("off");
        values.resetOnStart = resetOnStart;
        writeText(configText(values));
        MainWindow& w = startWindow();
        QObject::connect(w.jobLauncher(), &JobLauncher::jobStarted,
                         [this](MuxJob* job) { started.append(job); });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Start-up tells that the included tools are used.
        EXPECT_EQ(dialogs.messageLog().size(), 2) << dialogs.messageLog().join('\n').toStdString();
        dialogs.calls.clear();
        return w;
    }

    // A missing control is a non-fatal failure naming it, and the result is null.
    template <class T = QWidget> T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) const {
        return control<QLineEdit>(name)->text();
    }
    // QPushButton::click does nothing on a disabled button, so the enabled check turns a silent
    // no-op into a failure. waitForInputs then lets the click's effects settle before the test
    // goes on.
    void click(const char* name) const {
        QPushButton* button = control<QPushButton>(name);
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        waitForInputs(window.get());
    }

    // The user's files live in a folder of their own, away from the program's folder.
    QString userFile(const QString& name) const {
        return absolute(QStringLiteral("user files/") + name);
    }

    // QFile::copy does not replace an existing file, so each target name must be new within a
    // test.
    QString copyOfMedia(const QString& name, const QString& as) const {
        const QString target = userFile(as);
        EXPECT_TRUE(QFile::copy(testMedia(name), target)) << name.toStdString();
        return target;
    }

    // The video given by a drop on its path field, as a user gives it.
    void dropVideo(const QString& path) {
        ASSERT_TRUE(dropFiles(control("input_entry"), {path}));
        waitForInputs(window.get());
        // The drop counts only once the panel's setup holds exactly the dropped path as its video
        // input.
        ASSERT_EQ(window->panel()->muxSetup().videoInput.value_or(QString()), path);
    }

    // The three-audio file through the audio "Open File" dialog, its second track chosen.
    void openThreeAudioAndChooseSecond(const QString& path) {
        // The queued answer is what the scripted "Open File" dialog returns when the button is
        // clicked.
        dialogs.openAnswers.push_back(path);
        click("audio_input_button");
        auto* choice = window->findChild<TrackChoiceWindow*>();
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->isVisible());
        // While the track choice window is open the main window is dimmed to 0.8 opacity, and
        // choosing restores it to 1.0.
        EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.8);
        ASSERT_EQ(choice->choiceMenu()->count(), 3);
        // Index 1 of the three entries is the file's second audio track.
        choice->choiceMenu()->setCurrentIndex(1);
        choice->chooseButton()->click();
        EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window->findChild<TrackChoiceWindow*>() == nullptr; }, 5000));
    }

    void setDelay(const QString& t) const {
        auto* edit = control<QAbstractSpinBox>("audio_delay_spinbox")->findChild<QLineEdit*>();
        // Selecting the editor's text first makes the typed value replace the spin box value
        // rather than add to it.
        edit->selectAll();
        QTest::keyClicks(edit, t);
    }

    // A full job's inputs: video (drop), three-audio (dialog, second track), subtitle
    // (drop on the button), languages, titles and delay through the widgets.
    struct Inputs {
        QString video, audio, subtitle, chapters, output;
    };
    // Dropping the video also imports its chapters into <stem>.txt in the user folder. It sets the
    // output to <stem>.muxed_output.mp4 and reads the frame rate 23.976, each checked before the
    // other inputs are added.
    Inputs fillAllInputs(const QString& stem = QStringLiteral("film")) {
        Inputs in;
        in.video = copyOfMedia(QStringLiteral("with_chapters.mp4"), stem + QStringLiteral(".mp4"));
        in.audio = copyOfMedia(QStringLiteral("three_audio.mp4"), QStringLiteral("dub.mp4"));
        in.subtitle = copyOfMedia(QStringLiteral("subtitle.srt"), QStringLiteral("subs.srt"));
        in.chapters = userFile(stem + QStringLiteral(".txt"));
        in.output = userFile(stem + QStringLiteral(".muxed_output.mp4"));

        dropVideo(in.video);
        EXPECT_EQ(text("chapter_input_entry"),
                  QStringLiteral("Imported chapters from: \"%1.mp4\"").arg(stem));
        EXPECT_EQ(textOf(in.chapters), textOf(testMedia(QStringLiteral("chapters.txt"))));
        EXPECT_EQ(text("output_entry"), in.output);
        EXPECT_EQ(text("fps_entry"), QStringLiteral("23.976"));

        openThreeAudioAndChooseSecond(in.audio);
        EXPECT_TRUE(dropFiles(control("subtitle_input_button"), {in.subtitle}));
        waitForInputs(window.get());
        EXPECT_EQ(text("subtitle_input_entry"), in.subtitle);

        control<QComboBox>("video_combo_language")->setCurrentText(QStringLiteral("Spanish"));
        control<QComboBox>("audio_language")->setCurrentText(QStringLiteral("German"));
        control<QComboBox>("subtitle_language")->setCurrentText(QStringLiteral("French"));
        QLineEdit* videoTitle = control<QLineEdit>("video_title_entrybox");
        // Cleared first so the typed text is the whole title.
        videoTitle->clear();
        QTest::keyClicks(videoTitle, QStringLiteral("Main Feature"));
        QLineEdit* audioTitle = control<QLineEdit>("audio_title_entrybox");
        audioTitle->clear();
        QTest::keyClicks(audioTitle, QStringLiteral("Dub Track"));
        QTest::keyClicks(control<QLineEdit>("subtitle_title_entrybox"), QStringLiteral("Subs FR"));
        setDelay(QStringLiteral("-500"));
        // Filling every input must not raise a single message box.
        EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
        return in;
    }

    QString expectedView(const Inputs& in) const {
        // The exact command the viewer should show. Languages appear as three-letter codes (spa,
        // ger, fre), IDs count from 1 in -add order, the chosen second audio track is selected as
        // #3, and the chapter file is added with the video's frame rate.
        return window->mp4boxPath() + " -add \"" + in.video +
               "#1:name=Main Feature:lang=spa:fps=23.976:ID=1\"" + " -add \"" + in.audio +
               "#3:name=Dub Track:delay=-500:lang=ger:ID=2\"" + " -add \"" + in.subtitle +
               "#1:name=Subs FR:lang=fre:ID=3\"" + " -add \"" + in.chapters + ":fps=23.976\"" + " -new \"" +
               in.output + "\"";
    }

    // Waits until the job says "Job Completed" in its window.
    void waitForCompletion(const QPointer<MuxJob>& job) {
        // The window must exist at the start. If it disappears while waiting, the wait ends at
        // once and the following assertion fails, rather than running out the full timeout.
        ASSERT_TRUE(job);
        QPointer<ProgressWindow> progress = job->window();
        ASSERT_TRUE(progress);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !progress || progress->stepText() == QStringLiteral("Job Completed"); },
            kJobTimeoutMs));
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->logText().contains(QStringLiteral("Job Completed!!")));
        EXPECT_TRUE(progress->isVisible()); // auto-close is off
        // Closing a completed job's window deletes it, which the QPointer shows by turning null.
        progress->close();                  // a completed job's window closes without a question
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, 5000));
    }

    // What the muxed file holds: the four tracks with their IDs, languages and titles,
    // the second audio track of the audio file, the chapters.
    void checkOutput(const Inputs& in) {
        // The output is read back with MediaInfo; only the first five track kinds are fixed, since
        // the chapters give two menus.
        const std::optional<MediaReport> out = media.inspect(in.output);
        ASSERT_TRUE(out);
        QStringList kinds;
        for (const MediaTrack& t : out->tracks)
            kinds << t.type;
        // The chapters come as a chapter list and a chapter track; MediaInfo shows a menu for each.
        EXPECT_EQ(kinds.mid(0, 5), QStringList({"General", "Video", "Audio", "Text", "Menu"}));
        QStringList chapterNames;
        for (const MediaTrack* menu : out->tracksOfType(QStringLiteral("Menu")))
            chapterNames += menu->values.values();
        EXPECT_TRUE(chapterNames.join('|').contains(QStringLiteral("Opening")));
        EXPECT_TRUE(chapterNames.join('|').contains(QStringLiteral("Middle part")));
        const struct {
            QString type, id, language, title;
        } expected[] = {{"Video", "1", "es", "Main Feature"},
                        {"Audio", "2", "de", "Dub Track"},
                        {"Text", "3", "fr", "Subs FR"}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.type.toStdString());
            const auto tracks = out->tracksOfType(e.type);
            ASSERT_EQ(tracks.size(), 1u);
            EXPECT_EQ(tracks[0]->value(QStringLiteral("ID")).value_or(QString()), e.id);
            EXPECT_EQ(tracks[0]->value(QStringLiteral("Language")).value_or(QString()), e.language);
            EXPECT_EQ(tracks[0]->value(QStringLiteral("Title")).value_or(QString()), e.title);
        }
        // The audio is the source's second track (the 550 Hz one): the same coded bytes.
        const std::optional<MediaReport> source = media.inspect(in.audio);
        ASSERT_TRUE(source);
        const auto sourceAudio = source->tracksOfType(QStringLiteral("Audio"));
        ASSERT_EQ(sourceAudio.size(), 3u);
        const auto outAudio = out->tracksOfType(QStringLiteral("Audio"));
        ASSERT_EQ(outAudio.size(), 1u);
        // Source_StreamSize identifies which source track was copied: it must equal the second
        // track's size and differ from the first's and third's.
        const QString bytes = QStringLiteral("Source_StreamSize");
        const QString size = outAudio[0]->value(bytes).value_or(QString());
        EXPECT_EQ(size, sourceAudio[1]->value(bytes).value_or(QString("?")));
        EXPECT_NE(size, sourceAudio[0]->value(bytes).value_or(QString("?")));
        EXPECT_NE(size, sourceAudio[2]->value(bytes).value_or(QString("?")));
        EXPECT_EQ(outAudio[0]->value(QStringLiteral("SamplingRate")).value_or(QString()),
                  QStringLiteral("48000"));
    }

    // Empty when the command viewer is not open or has no text area. The text is read through the
    // plainText property so the test does not depend on the area's widget class.
    QString viewText() const {
        QWidget* viewer = window->commandViewer()->window();
        if (!viewer)
            return {};
        QWidget* area = viewer->findChild<QWidget*>(QStringLiteral("encode_window_progress"));
        return area ? area->property("plainText").toString() : QString();
    }

    // QPointer, so a job deleted once its window closes reads as null instead of dangling.
    QList<QPointer<MuxJob>> started;
    // Write end of the named pipe in the exit test; -1 when none is open.
    int feed_ = -1;
};

TEST_F(EndToEnd, FullJobFromDropToMuxedFile) {
    MainWindow& w = start();
    const Inputs in = fillAllInputs();

    click("show_command");
    ASSERT_NE(w.commandViewer()->window(), nullptr);
    EXPECT_TRUE(w.commandViewer()->window()->isVisible());
    // mp4boxPath is the quoted path of the included MP4Box under Apps/.
    EXPECT_TRUE(w.mp4boxPath().startsWith('"') &&
                w.mp4boxPath().endsWith(QStringLiteral("Apps/mp4box/MP4Box\"")))
        << w.mp4boxPath().toStdString();
    EXPECT_EQ(viewText(), expectedView(in));

    click("start_button");
    ASSERT_EQ(started.size(), 1);
    QStringList steps;
    // Connected after the start, so only the steps reached while the job runs are collected.
    QObject::connect(started[0], &MuxJob::stepChanged, [&](const QString& step) { steps << step; });
    ASSERT_TRUE(started[0]->window());
    EXPECT_EQ(started[0]->window()->windowTitle(), QStringLiteral("film"));
    EXPECT_EQ(started[0]->window()->stepText().left(4), QStringLiteral("Step"));
    QPointer<ProgressWindow> progress = started[0]->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started[0]->running(); }, kJobTimeoutMs));
    // Video, audio and subtitle imports, then the writing of the file.
    EXPECT_EQ(steps, QStringList({"Step 1 out of 4", "Step 2 out of 4", "Step 3 out of 4",
                                  "Muxing imports to .Mp4"}));
    ASSERT_TRUE(progress);
    // Once the tool has exited, the window shows 100 percent.
    EXPECT_EQ(progress->percent(), 100);
    EXPECT_TRUE(progress->logText().contains(QStringLiteral("Importing SRT")));
    waitForCompletion(started[0]);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
    checkOutput(in);

    // The inputs stay for the next job, which overwrites the first one's file when told so.
    EXPECT_EQ(text("input_entry"), in.video);
    QLineEdit* videoTitle = control<QLineEdit>("video_title_entrybox");
    videoTitle->clear();
    QTest::keyClicks(videoTitle, QStringLiteral("Second Cut"));
    // The second start finds the first job's output and asks once about overwriting it; yes lets
    // it run.
    dialogs.yesNoAnswers = {true};
    click("start_button");
    EXPECT_EQ(dialogs.messageLog(),
              QStringList{QStringLiteral("yesno|Overwrite?|Would you like to overwrite %1?").arg(in.output)});
    ASSERT_EQ(started.size(), 2);
    waitForCompletion(started[1]);
    const std::optional<MediaReport> second = media.inspect(in.output);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->tracksOfType(QStringLiteral("Video")).size(), 1u);
    // The new title proves the first job's file was replaced, not kept.
    EXPECT_EQ(second->tracksOfType(QStringLiteral("Video"))[0]->value(QStringLiteral("Title")),
              QStringLiteral("Second Cut"));
    EXPECT_EQ(second->tracksOfType(QStringLiteral("Audio")).size(), 1u);
}

// Transport streams made by others: the video is named by its PID, not track 1, its
// audio by its own, and the stream's program table, which MediaInfo lists as a menu,
// raises no chapter import. An H.264 whose frame rate MediaInfo does not give is timed
// by the stream, without a rate in the command.
TEST_F(EndToEnd, ATransportStreamsVideoAndAudioAreMuxedByTheirPids) {
    // In both streams the program table MediaInfo lists as a menu imports no chapters. The first
    // stream gives a frame rate of 29.970, while the second gives none, so its fps field stays
    // empty.
    MainWindow& w = start();
    const struct {
        QString file, fps;
        int videoPid, audioPid;
        QString videoFormat, audioFormat;
    } cases[] = {
        {"sample_h262_mpeg_audio.ts", "29.970", 256, 257, "MPEG Video", "MPEG Audio"},
        {"sd-hls0000000000.ts", "", 257, 258, "AVC", "AAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString clip = userFile(c.file);
        // sourceDir is the source tree; these streams are read from tests/media/real/ts/.
        ASSERT_TRUE(QFile::copy(sourceDir() + QStringLiteral("/tests/media/real/ts/") + c.file, clip));
        dropVideo(clip);
        EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
        EXPECT_EQ(text("chapter_input_entry"), QString());
        EXPECT_EQ(text("fps_entry"), c.fps);
        // The same stream is dropped for audio, and its audio is named by its own PID.
        EXPECT_TRUE(dropFiles(control("audio_input_entry"), {clip}));
        waitForInputs(window.get());
        EXPECT_EQ(w.panel()->muxSetup().videoTrackId, c.videoPid);
        click("show_command");
        // chopped(3) drops ".ts", so sample.ts gives sample.muxed_output.mp4.
        const QString output = clip.chopped(3) + QStringLiteral(".muxed_output.mp4");
        // The :fps= part appears only when a rate was read; for the second stream it is left out.
        const QString fps = c.fps.isEmpty() ? QString() : QStringLiteral(":fps=") + c.fps;
        EXPECT_EQ(viewText(),
                  w.mp4boxPath() + QStringLiteral(" -add \"%1#%2:name=:lang=und%3:ID=1\" -add "
                                                  "\"%1#%4:name=:delay=0:lang=und:ID=2\" -new \"%5\"")
                                       .arg(clip)
                                       .arg(c.videoPid)
                                       .arg(fps)
                                       .arg(c.audioPid)
                                       .arg(output));

        // started grows across cases, so each case checks for exactly one more job.
        const int before = int(started.size());
        click("start_button");
        ASSERT_EQ(int(started.size()), before + 1);
        waitForCompletion(started.back());
        EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
        const std::optional<MediaReport> muxed = media.inspect(output);
        ASSERT_TRUE(muxed);
        ASSERT_EQ(muxed->tracksOfType(QStringLiteral("Video")).size(), 1u);
        EXPECT_EQ(muxed->tracksOfType(QStringLiteral("Video"))[0]->value(QStringLiteral("Format")),
                  c.videoFormat);
        ASSERT_EQ(muxed->tracksOfType(QStringLiteral("Audio")).size(), 1u);
        EXPECT_EQ(muxed->tracksOfType(QStringLiteral("Audio"))[0]->value(QStringLiteral("Format")),
                  c.audioFormat);
    }
}

TEST_F(EndToEnd, SeveralAudioAndSubtitleTracksInOneMux) {
    start();
    const QString video = copyOfMedia(QStringLiteral("video_only.mp4"), QStringLiteral("film.mp4"));
    const QString twoTracks = copyOfMedia(QStringLiteral("eng_fre_audio.mp4"), QStringLiteral("two.mp4"));
    const QString three = copyOfMedia(QStringLiteral("three_audio.mp4"), QStringLiteral("three.mp4"));
    const QString firstSubs = copyOfMedia(QStringLiteral("subtitle.srt"), QStringLiteral("full.srt"));
    const QString secondSubs =
        copyOfMedia(QStringLiteral("subtitle_second.srt"), QStringLiteral("forced.srt"));
    dropVideo(video);

    // Both tracks of one file in two tabs, a third track from another file.
    const auto openAndPick = [&](const char* button, const QString& path, int pick) {
        dialogs.openAnswers.push_back(path);
        click(button);
        auto* choice = window->findChild<TrackChoiceWindow*>();
        ASSERT_NE(choice, nullptr);
        choice->choiceMenu()->setCurrentIndex(pick);
        choice->chooseButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    openAndPick("audio_input_button", twoTracks, 0);
    click("add_audio_track_button");
    openAndPick("audio_input_button_2", twoTracks, 1);
    click("add_audio_track_button");
    // Index 2 of three_audio.mp4 is its third audio track, selected in the command as #4.
    openAndPick("audio_input_button_3", three, 2);
    // The user goes back to the second tab and types its delay there.
    window->panel()->audioFrame()->findChild<QTabWidget*>()->setCurrentIndex(1);
    auto* delay = control<QAbstractSpinBox>("audio_delay_spinbox_2")->findChild<QLineEdit*>();
    delay->selectAll();
    QTest::keyClicks(delay, QStringLiteral("500"));
    // The typed delay reaches the second audio track's setup, not the tab that was last filled.
    EXPECT_EQ(window->panel()->muxSetup().audioTracks[1].delayMs, 500);
    dialogs.openAnswers.push_back(firstSubs);
    click("subtitle_input_button");
    click("add_subtitle_track_button");
    dialogs.openAnswers.push_back(secondSubs);
    click("subtitle_input_button_2");
    control<QComboBox>("subtitle_language_2")->setCurrentText(QStringLiteral("French"));
    QTest::keyClicks(control<QLineEdit>("subtitle_title_entrybox_2"), QStringLiteral("Forced"));
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();

    // One -add per filled tab, audio before subtitles, IDs counting on.
    click("show_command");
    // Track names and languages come from the sources' own titles where nothing was typed. Every
    // audio and subtitle track after the first of its kind carries :disable, and the IDs run from
    // 1 to 6.
    EXPECT_EQ(viewText().toStdString(),
              QString(window->mp4boxPath() + " -add \"" + video +
                      "#1:name=:lang=und:fps=23.976:ID=1\" -add \"" + twoTracks +
                      "#1:name=English:delay=0:lang=eng:ID=2\" -add \"" + twoTracks +
                      "#2:name=French:delay=500:lang=fre:ID=3:disable\" -add \"" + three +
                      "#4:name=Japanese Commentary:delay=0:lang=jpn:ID=4:disable\" -add \"" + firstSubs +
                      "#1:name=:lang=und:ID=5\" -add \"" + secondSubs +
                      "#1:name=Forced:lang=fre:ID=6:disable\" -new \"" +
                      userFile(QStringLiteral("film.muxed_output.mp4")) + "\"")
                  .toStdString());

    click("start_button");
    ASSERT_EQ(started.size(), 1);
    QStringList steps;
    QObject::connect(started[0], &MuxJob::stepChanged, [&](const QString& step) { steps << step; });
    // Seven steps: one per imported file (one video, three audio, two subtitles), then the
    // writing.
    EXPECT_EQ(started[0]->window()->stepText(), QStringLiteral("Step 0 out of 7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started[0]->running(); }, kJobTimeoutMs));
    // One stage per imported file (one video, three audio, two subtitles), then the writing.
    EXPECT_EQ(steps, QStringList({"Step 1 out of 7", "Step 2 out of 7", "Step 3 out of 7", "Step 4 out of 7",
                                  "Step 5 out of 7", "Step 6 out of 7", "Muxing imports to .Mp4"}));
    waitForCompletion(started[0]);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();

    const std::optional<MediaReport> out = media.inspect(userFile(QStringLiteral("film.muxed_output.mp4")));
    ASSERT_TRUE(out);
    QStringList kinds;
    for (const MediaTrack& t : out->tracks)
        kinds << t.type;
    // No menu, since video_only.mp4 carries no chapters.
    EXPECT_EQ(kinds, QStringList({"General", "Video", "Audio", "Audio", "Audio", "Text", "Text"}));
    const struct {
        QString id, language, title, delay;
    } expected[] = {{"1", "", "", ""},
                    // MediaInfo shows an AAC track's encoder delay as a small negative one.
                    {"2", "en", "English", ""},
                    {"3", "fr", "French", ""},
                    {"4", "ja", "Japanese Commentary", ""},
                    {"5", "", "", ""},
                    {"6", "fr", "Forced", ""}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // tracks[0] is the General entry, so the expected rows start at tracks[1].
        const MediaTrack& t = out->tracks[i + 1];
        const auto& e = expected[i];
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(t.value(QStringLiteral("ID")).value_or(QString()), e.id);
        if (!e.language.isEmpty()) {
            EXPECT_EQ(t.value(QStringLiteral("Language")).value_or(QString()), e.language);
        }
        if (!e.title.isEmpty()) {
            EXPECT_EQ(t.value(QStringLiteral("Title")).value_or(QString()), e.title);
        }
        // The delay column is empty in every row, so the delay is never compared here.
        if (!e.delay.isEmpty()) {
            EXPECT_EQ(t.value(QStringLiteral("Delay")).value_or(QStringLiteral("0")), e.delay);
        }
    }
}

TEST_F(EndToEnd, ResetOnStartEmptiesTheWindowWhileTheJobGoesOn) {
    start(QStringLiteral("on"));
    // A name with blanks, quotes, a hash and letters outside ASCII goes through unharmed.
    const Inputs in = fillAllInputs(QStringLiteral("odd name Ünï 'q' #1"));
    click("show_command");
    EXPECT_EQ(viewText(), expectedView(in));

    click("start_button");
    ASSERT_EQ(started.size(), 1);
    // With reset on start, the panel empties the moment the job starts, while the job runs the
    // setup it was given.
    const MuxSetup& setup = window->panel()->muxSetup();
    EXPECT_FALSE(setup.videoInput);
    EXPECT_FALSE(setup.audioTracks[0].input);
    EXPECT_FALSE(setup.subtitleTracks[0].input);
    EXPECT_FALSE(setup.chapterInput);
    for (const char* field :
         {"input_entry", "audio_input_entry", "subtitle_input_entry", "chapter_input_entry", "output_entry",
          "video_title_entrybox", "audio_title_entrybox"})
        EXPECT_EQ(text(field), QString()) << field;

    // Ticking "Automatically Close" in the running job's window ticks the Options menu's
    // entry and stores the choice; the window then closes itself at the end.
    QPointer<ProgressWindow> progress = started[0]->window();
    ASSERT_TRUE(progress);
    ASSERT_FALSE(progress->autoCloseBox()->isChecked());
    // Ticking the box in the job's window also ticks the Options menu's "On" entry and stores "on"
    // in the config. The window then closes itself when the job completes, which the null QPointer
    // shows.
    progress->autoCloseBox()->click();
    QAction* menuOn = window->menuAction({QStringLiteral("Options"),
                                          QStringLiteral("Auto-Close Progress Window On Completion"),
                                          QStringLiteral("On")});
    ASSERT_NE(menuOn, nullptr);
    EXPECT_TRUE(menuOn->isChecked());
    EXPECT_EQ(config->value(config_keys::kAutoCloseSection, config_keys::kOptionKey), QStringLiteral("on"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, kJobTimeoutMs));
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
    // The emptied panel did not change what the running job wrote.
    checkOutput(in);
}

TEST_F(EndToEnd, FailedJobsSetupComesBackThroughEditSetupAndRetry) {
    start(QStringLiteral("on")); // the window empties on Start Job
    const Inputs in = fillAllInputs();
    click("show_command");
    const QString view = viewText();
    ASSERT_EQ(view, expectedView(in));
    // Moving the audio away makes the job fail after it starts, rather than being refused before.
    const QString away = in.audio + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(in.audio, away));

    click("start_button");
    ASSERT_EQ(started.size(), 1);
    QPointer<MuxJob> failed = started[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed && !failed->running(); }, kJobTimeoutMs));
    ASSERT_EQ(failed->outcome()->end, JobState::Failed);
    // Reset on start has already emptied the panel by the time the job fails.
    EXPECT_FALSE(window->panel()->muxSetup().videoInput);

    // Into an empty window without a question, every field as it was.
    failed->window()->editSetupButton()->click();
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("yesno")).empty());
    click("show_command");
    EXPECT_EQ(viewText(), view);
    EXPECT_EQ(text("chapter_input_entry"), QStringLiteral("Imported chapters from: \"film.mp4\""));
    EXPECT_EQ(text("audio_title_entrybox"), QStringLiteral("Dub Track"));
    EXPECT_EQ(control<QAbstractSpinBox>("audio_delay_spinbox")->text(), QStringLiteral("-500"));

    // A window holding inputs is replaced only when the user says so.
    dropVideo(copyOfMedia(QStringLiteral("video_only.mp4"), QStringLiteral("other.mp4")));
    dialogs.yesNoAnswers = {false};
    failed->window()->editSetupButton()->click();
    ASSERT_EQ(dialogs.callsOf(QStringLiteral("yesno")).size(), 1u);
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("yesno"))[0].title, QStringLiteral("Edit Setup"));
    EXPECT_EQ(window->panel()->muxSetup().videoInput, userFile(QStringLiteral("other.mp4")));
    dialogs.yesNoAnswers = {true};
    failed->window()->editSetupButton()->click();
    click("show_command");
    EXPECT_EQ(viewText(), view);

    // With the file back, Retry runs the same setup in a new window.
    ASSERT_TRUE(QFile::rename(away, in.audio));
    // Retry starts the same setup as a new job with a window of its own, recorded as the second
    // entry in started.
    failed->window()->retryButton()->click();
    ASSERT_EQ(started.size(), 2);
    waitForCompletion(started[1]);
    checkOutput(in);
}

// Each case is stopped at Start Job by a check: the boxes must appear in order, and no job or tool
// process may start.
TEST_F(EndToEnd, RefusedJobsStartNothing) {
    start();
    const QString video = copyOfMedia(QStringLiteral("with_chapters.mp4"), QStringLiteral("clip.mp4"));
    const QString output = userFile(QStringLiteral("clip.muxed_output.mp4"));
    // Message log entries take the form kind|title|text.
    const QString videoBox = QStringLiteral("error|Error!|Please input or clear the video input box");
    const QString chapterBox = QStringLiteral("error|Error!|Please input or clear the chapter input box");
    const QString noOutputBox =
        QStringLiteral("information|Information|You must select an output for the program to continue");

    const struct {
        const char* label;
        const char* removeButton; // the "X" pressed before Start Job, or nullptr
        bool outputExists;        // an existing output, answered "no"
        QStringList boxes;        // message boxes in order
        int saveDialogs;
    } cases[] = {
        {"output removed", "delete_output_button", false, {noOutputBox}, 0},
        {"video removed, chapters kept", "delete_input_button", false, {videoBox, chapterBox}, 0},
        {"existing output kept",
         nullptr,
         true,
         {QStringLiteral("yesno|Overwrite?|Would you like to overwrite %1?").arg(output)},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an emptied window and no output file, so one case's state cannot
        // reach the next.
        window->clearInputs();
        QFile::remove(output);
        dropVideo(video);
        // with_chapters.mp4 imports chapters on drop, which the video-removed case needs for its
        // second box.
        ASSERT_TRUE(window->panel()->muxSetup().chapterInput);
        if (c.removeButton)
            click(c.removeButton);
        if (c.outputExists) {
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        dialogs.calls.clear();
        // Every yes/no question is answered no, so the existing output is never overwritten.
        dialogs.yesNoAnswers = {false};

        control<QPushButton>("start_button")->click();
        EXPECT_EQ(dialogs.messageLog(), c.boxes);
        EXPECT_EQ(int(dialogs.callsOf(QStringLiteral("save")).size()), c.saveDialogs);
        EXPECT_TRUE(started.isEmpty());
        // No tool process of this program is running, beyond started being empty.
        EXPECT_EQ(jobs.runningCount(), 0);
        if (c.outputExists) {
            EXPECT_EQ(textOf(output), QByteArray("keep me"));
        }
    }
}

TEST_F(EndToEnd, DebugShellWithoutATerminalSaysSoAndKeepsTheInputs) {
    // The test's PATH holds no terminal program.
    start(QStringLiteral("on"));
    // Choosing the debug shell stores "Debug" in the config before any job is tried.
    trigger(
        {QStringLiteral("Options"), QStringLiteral("Shell Options"), QStringLiteral("CMD Shell (Debug)")});
    EXPECT_EQ(config->value(config_keys::kDebugSection, config_keys::kOptionKey), QStringLiteral("Debug"));
    const QString video = copyOfMedia(QStringLiteral("video_only.mp4"), QStringLiteral("debug.mp4"));
    dropVideo(video);

    click("start_button");
    // The only message is the error saying no terminal could be started.
    ASSERT_EQ(dialogs.messageLog().size(), 1);
    EXPECT_TRUE(dialogs.messageLog()[0].startsWith(QStringLiteral(
        "error|Error!|Debug mode shows the command in a terminal window, and none could be started.")))
        << dialogs.messageLog()[0].toStdString();
    EXPECT_TRUE(started.isEmpty());
    // Nothing ran, so nothing was reset.
    EXPECT_EQ(text("input_entry"), video);
    // No output was created, since the job never ran.
    EXPECT_FALSE(QFileInfo::exists(*window->panel()->muxSetup().output));
}

TEST_F(EndToEnd, QuarlenExtractsWithBothToolsAndAboutOpens) {
    start();
    const QByteArray expected = textOf(testMedia(QStringLiteral("chapters.txt")));
    // The .mkv and .mp4 copies give the same extracted file name, so the second pass must be asked
    // about overwriting.
    for (const QString& medium : {QStringLiteral("with_chapters.mkv"), QStringLiteral("with_chapters.mp4")}) {
        SCOPED_TRACE(medium.toStdString());
        const QString source = copyOfMedia(medium, QStringLiteral("q_") + medium);
        trigger({QStringLiteral("Tools"), QStringLiteral("Quarlen")});
        QWidget* quarlen = window->quarlenLauncher()->window();
        ASSERT_NE(quarlen, nullptr);
        EXPECT_TRUE(quarlen->isVisible());
        dialogs.openAnswers.push_back(source);
        quarlen->findChild<QPushButton*>(QStringLiteral("input_button"))->click();
        auto* quarlenWindow = qobject_cast<QuarlenWindow*>(quarlen);
        // Choosing the input starts reading the source; the extract button is only checked once
        // the window is no longer busy.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !quarlenWindow->busy(); }, 60000));
        QPushButton* extract = quarlen->findChild<QPushButton*>(QStringLiteral("extract_button"));
        ASSERT_TRUE(extract->isEnabled()) << dialogs.messageLog().join('\n').toStdString();
        const QString output = quarlen->findChild<QLineEdit*>(QStringLiteral("output_entry"))->text();
        // Both sources give the same output name: the second extraction asks first.
        dialogs.yesNoAnswers = {true};
        extract->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !quarlenWindow->busy(); }, 60000));
        EXPECT_EQ(quarlen->findChild<QLabel*>(QStringLiteral("status_label"))->text(),
                  QStringLiteral("Completed!"));
        EXPECT_EQ(textOf(output), expected) << output.toStdString();
        // Closed, it opens again from the menu for the next file.
        QPointer<QWidget> closed = quarlen;
        quarlen->close();
        // Gone, not only hidden: the next Tools > Quarlen makes a new window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closed; }, 5000));
    }
    // Across both passes, the only message is the one overwrite question for the shared output.
    EXPECT_EQ(dialogs.messageLog(),
              QStringList{QStringLiteral("yesno|Overwrite?|Would you like to overwrite %1?")
                              .arg(userFile(QStringLiteral("q_with_chapters.Extracted_Chapters.txt")))});

    trigger({QStringLiteral("Help"), QStringLiteral("About")});
    QWidget* about = nullptr;
    // The About window is found among top-level widgets by object name and visibility.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("about_window") && top->isVisible())
            about = top;
    ASSERT_NE(about, nullptr);
    QPointer<QWidget> aboutWindow = about;
    about->close();
    // Closing may delete the window or only hide it; either one passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !aboutWindow || !aboutWindow->isVisible(); }, 5000));
}

#ifndef Q_OS_WIN
// A named pipe keeps the muxer mid-job for as long as the test needs.
TEST_F(EndToEnd, ExitDuringAJobEndsItAndLeavesNoOutput) {
    start();
    // The video is given as a file; before the job starts it is replaced by a pipe fed
    // half the stream and held open, so the muxer stays mid-job.
    const QString video = copyOfMedia(QStringLiteral("video.h264"), QStringLiteral("slow.h264"));
    dropVideo(video);
    const QString output = *window->panel()->muxSetup().output;
    // The video keeps its path in the setup, while the file behind it becomes a FIFO of the same
    // name.
    ASSERT_TRUE(QFile::remove(video));
    ASSERT_EQ(mkfifo(QFile::encodeName(video).constData(), 0600), 0);
    // Opening read-write with O_NONBLOCK returns at once without waiting for a reader. Holding
    // that write end keeps the muxer's reads from seeing end of file.
    feed_ = ::open(QFile::encodeName(video).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(feed_, 0);
    QFile source(testMedia(QStringLiteral("video.h264")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Half the stream, at most 32 KiB, so one non-blocking write can place all of it in the pipe;
    // the assertion checks that every byte went in.
    const QByteArray half = source.read(std::min<qint64>(source.size() / 2, 32 * 1024));
    ASSERT_EQ(::write(feed_, half.constData(), half.size()), half.size());

    click("start_button");
    ASSERT_EQ(started.size(), 1);
    QPointer<MuxJob> job = started[0];
    // A positive process id shows the muxer process has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job && job->processId() > 0; }, 5000));
    const qint64 pid = job->processId();
    // The muxer has read what the pipe held and waits for more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int unread = -1;
            // FIONREAD reports the unread bytes in the pipe; zero means the muxer has taken
            // everything and is now blocked waiting for more.
            return ::ioctl(feed_, FIONREAD, &unread) == 0 && unread == 0;
        },
        10000));
    ASSERT_TRUE(job && job->running())
        << (job && job->window() ? job->window()->logText().toStdString() : "");

    dialogs.calls.clear();
    dialogs.yesNoAnswers = {true};
    // Exit with a running job asks one question; answering yes closes the window and ends the job.
    trigger({QStringLiteral("File"), QStringLiteral("Exit")});
    EXPECT_EQ(dialogs.messageLog().size(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_GE(programEnded, 1);
    // The muxer's process must be gone within two seconds, not left running after the program
    // ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !job || !job->running(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobs.runningCount() == 0; }, 2000));
    // The ended job asks nothing more of a program that is closing.
    EXPECT_EQ(dialogs.messageLog().size(), 1) << dialogs.messageLog().join('\n').toStdString();
    // Ending mid-job removes the output, and QDir::System includes the FIFO, so the folder must
    // hold nothing but slow.h264.
    EXPECT_FALSE(QFileInfo::exists(output));
    // Nor a half-written file under another name beside it.
    EXPECT_EQ(QDir(QFileInfo(output).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("slow.h264")});
}
#endif

} // namespace
} // namespace corvane::testing

// Making files for a media library in the real window: a cover beside the video offered
// with the companion files, the tags typed in the Tags window and shown by View Command,
// a preset saved, given back to a new setup, and set aside when its file is damaged.

#include "ui/main_window/shell_fixture.h"

#include "preset/preset_book.h"
#include "preset/preset_file.h"
#include "support/widgets/drop_simulator.h"
#include "ui/command_viewer/command_viewer.h"
#include "ui/command_viewer/command_window.h"
#include "ui/jobs/queue_runner.h"
#include "ui/jobs/season_window.h"
#include "ui/main_window/frames/output_frame.h"
#include "ui/main_window/job_end_note.h"
#include "ui/presets/presets_window.h"
#include "ui/tags/tags_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace corvane::testing {
namespace {

// In start(), the config is written with the debug, auto close, reset on start and auto chapter
// options fixed, and the window is opened. The start-up messages are kept in startLog, then the
// dialog calls are cleared, so later checks see only what the test itself caused.
class LibrarySetup : public ShellTest {
  public:
    void SetUp() override {
        ShellTest::SetUp();
        includeBoth();
    }
    MainWindow& start() {
        ConfigValues values;
        values.debug = QStringLiteral("Default");
        values.autoClose = QStringLiteral("off");
        values.resetOnStart = QStringLiteral("off");
        values.autoChapter = QStringLiteral("off");
        writeText(configText(values));
        MainWindow& w = startWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // This is taken before the calls are cleared, because the damaged-preset test reads its
        // start-up message from here.
        startLog = dialogs.messageLog();
        dialogs.calls.clear();
        return w;
    }
    // It uses EXPECT rather than ASSERT, so a missing child fails the test but still returns null
    // to the caller.
    template <class T = QWidget> T* find(QWidget* in, const char* name) const {
        T* found = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Drops the file on input_entry the way a user would, then waits through waitForInputs before
    // returning.
    void dropVideo(const QString& path) {
        ASSERT_TRUE(dropFiles(window->findChild<QWidget*>(QStringLiteral("input_entry")), {path}));
        waitForInputs(window.get());
    }
    QStringList startLog; // the boxes of the start-up
};

TEST_F(LibrarySetup, CoverOfferedTagsTypedAndShownInTheCommand) {
    ASSERT_TRUE(QDir().mkpath("The Show"));
    const QString video = absolute("The Show/The.Show.S01E01.mp4");
    ASSERT_TRUE(QFile::copy(testMedia("video_only.mp4"), video));
    // A folder.png beside the video is what the drop offers as the cover; the yes answer queued
    // next accepts it.
    ASSERT_TRUE(QFile::copy(sourceDir() + "/assets/corvane.png", absolute("The Show/folder.png")));
    start();
    // The answer is queued before the drop because the Also Add question is asked during the drop.
    dialogs.yesNoAnswers = {true};
    dropVideo(video);
    EXPECT_EQ(dialogs.messageLog().join('\n'), "yesno|Also Add|Also add: folder.png (cover)?");
    EXPECT_EQ(window->panel()->muxSetup().tags.cover, absolute("The Show/folder.png"));
    EXPECT_EQ(find<QLabel>(window.get(), "tags_summary_label")->text(), "Film, with cover");

    TagsWindow* tags = window->findChild<OutputFrame*>()->openTagsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tags));
    QLineEdit* title = find<QLineEdit>(tags, "tag_title_entry");
    QTest::keyClicks(title, "Pilot: First Light");
    QTest::keyClicks(find<QLineEdit>(tags, "tag_show_entry"), "The Show");
    find<QSpinBox>(tags, "tag_season_spinbox")->setValue(1);
    find<QSpinBox>(tags, "tag_episode_spinbox")->setValue(1);
    // The summary follows the typed tags at once: show The Show with season 1 and episode 1 reads
    // S01E01.
    EXPECT_EQ(find<QLabel>(window.get(), "tags_summary_label")->text(),
              "TV show: The Show S01E01, with cover");
    // A text the muxer would cut: refused when the field is left, the field back as it was.
    QLineEdit* genre = find<QLineEdit>(tags, "tag_genre_entry");
    QTest::keyClicks(genre, "Drama:show=x");
    // Return ends the edit, and that is when the refusal is raised. Only the last message is
    // checked, so the refusal must be the newest box.
    QTest::keyClick(genre, Qt::Key_Return);
    EXPECT_TRUE(dialogs.messageLog().last().contains("A tag cannot contain \":show=\""))
        << dialogs.messageLog().join('\n').toStdString();
    EXPECT_EQ(genre->text(), "Drama:show");
    EXPECT_EQ(window->panel()->muxSetup().tags.genre, "Drama:show");

    // viewCommand shows the command through the viewer's window(); the cast fails if that window
    // is not a CommandWindow.
    window->commandViewer()->viewCommand();
    auto* shown = qobject_cast<CommandWindow*>(window->commandViewer()->window());
    ASSERT_NE(shown, nullptr);
    // The tags go as one quoted -itags value of key=value pairs joined by colons, in the order
    // name, show, season, episode, genre, cover and then media=10. The genre's own colon in
    // Drama:show sits inside that string unchanged.
    EXPECT_TRUE(
        shown->command().contains(" -itags \"name=Pilot: First Light:show=The Show:season=1:episode=1:genre="
                                  "Drama:show:cover=" +
                                  absolute("The Show/folder.png") + ":media=10\" -new "))
        << shown->command().toStdString();

    // Run by the included muxer, the job completes without a warning: the cover is no
    // track of the output, and the tags are there for a library to read.
    window->findChild<QPushButton*>("start_button")->click();
    JobEndNote* note = window->panel()->jobEndNote();
    // Waits up to 60 seconds for the end note to gain text, because the job finishes after the
    // click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !note->text().isEmpty(); }, 60000));
    EXPECT_EQ(note->text(), "Completed: The.Show.S01E01.muxed_output.mp4");
    // The output is named from the input's stem plus .muxed_output.mp4, in the video's own folder.
    const std::optional<MediaReport> report =
        media.inspect(absolute("The Show/The.Show.S01E01.muxed_output.mp4"));
    ASSERT_TRUE(report);
    const auto general = report->tracksOfType("General");
    ASSERT_FALSE(general.empty());
    EXPECT_EQ(general.front()->value("Collection").value_or(QString()), "The Show");
    EXPECT_EQ(general.front()->value("Cover").value_or(QString()), "Yes");
}

TEST_F(LibrarySetup, APresetSavedAndAppliedAndADamagedPresetFileSetAside) {
    // A damaged presets file: told once at start, its bytes kept, the program goes on.
    QFile damaged(preset_file::pathBeside(kDefaultConfigPath));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not json");
    damaged.close();
    start();
    // filter keeps the messages that contain the text, and exactly one such box is expected.
    ASSERT_EQ(startLog.filter("The presets in").size(), 1) << startLog.join('\n').toStdString();
    EXPECT_TRUE(startLog.filter("The presets in").front().contains("it is not JSON"));
    // The file is set aside in Runtime under a name starting with presets.json.invalid-, so its
    // bytes are kept while the window starts with no presets.
    const QStringList kept = QDir("Runtime").entryList({"presets.json.invalid-*"}, QDir::Files);
    EXPECT_EQ(kept.size(), 1);
    EXPECT_TRUE(window->presets()->presets().empty());

    const QString video = absolute("Film.mp4");
    ASSERT_TRUE(QFile::copy(testMedia("video_only.mp4"), video));
    dropVideo(video);
    window->findChild<QComboBox*>("video_combo_language")->setCurrentText("Japanese");
    MuxSetup chosen = window->panel()->muxSetup();
    LibraryTags tags;
    tags.genre = "Animation";
    tags.year = 2001;
    // The tags are set through the document rather than the Tags window; they must be in the setup
    // before saving so that the preset carries them.
    ASSERT_FALSE(window->panel()->document().setTags(tags));

    PresetsWindow* presets = window->openPresetsWindow();
    QTest::keyClicks(find<QLineEdit>(presets, "preset_name_entry"), "Anime films");
    find<QPushButton>(presets, "save_preset_button")->click();
    EXPECT_EQ(window->presets()->names(), QStringList{"Anime films"});
    EXPECT_TRUE(QFileInfo::exists(preset_file::pathBeside(kDefaultConfigPath)));

    // A new setup takes the preset's options, not its files.
    window->clearInputs();
    const QString other = absolute("Other.mp4");
    ASSERT_TRUE(QFile::copy(testMedia("video_only.mp4"), other));
    dropVideo(other);
    EXPECT_NE(window->panel()->muxSetup().videoLanguageCode, "jpn");
    find<QListWidget>(presets, "presets_list")->setCurrentRow(0);
    find<QPushButton>(presets, "apply_preset_button")->click();
    const MuxSetup& applied = window->panel()->muxSetup();
    // The video stays Other.mp4: applying takes the language and tags from the preset but keeps
    // the current files.
    EXPECT_EQ(applied.videoInput, other);
    EXPECT_EQ(applied.videoLanguageCode, "jpn");
    EXPECT_EQ(window->findChild<QComboBox*>("video_combo_language")->currentText(), "Japanese");
    EXPECT_EQ(applied.tags.genre, "Animation");
    EXPECT_EQ(applied.tags.year, 2001);
    // And it is the preset for Add Videos once chosen.
    auto* season = find<QComboBox>(presets, "season_preset_combo");
    // With one preset saved, index 1 is expected to be that preset. activated is emitted by hand
    // because setCurrentIndex alone does not emit it.
    season->setCurrentIndex(1);
    emit season->activated(1);
    EXPECT_EQ(window->presets()->seasonPreset(), "Anime films");
}

// A season of three episodes from one preset: each comes out tagged with the show, its
// season and episode and the cover, its subtitle forced, as MediaInfo lists it.
TEST_F(LibrarySetup, ASeasonFromOnePresetComesOutTaggedWithForcedSubtitles) {
    ASSERT_TRUE(QDir().mkpath("The Show/Season 1"));
    QStringList videos;
    for (int n = 1; n <= 3; ++n) {
        // %1 takes the episode number, so n from 1 to 3 gives S01E01 to S01E03. Each episode's
        // subtitle shares that stem with .en.srt added.
        const QString stem = absolute(QStringLiteral("The Show/Season 1/S01E0%1").arg(n));
        ASSERT_TRUE(QFile::copy(testMedia("video_only.mp4"), stem + ".mp4"));
        ASSERT_TRUE(QFile::copy(testMedia("subtitle.srt"), stem + ".en.srt"));
        videos << stem + ".mp4";
    }
    const QString cover = absolute("The Show/folder.png");
    ASSERT_TRUE(QFile::copy(sourceDir() + "/assets/corvane.png", cover));
    MainWindow& w = start();
    Preset preset;
    preset.name = "The Show";
    // There is one subtitle setting, eng titled Signs; the checks below expect every output's
    // single text track to carry that title and to be forced.
    preset.subtitles = {{"eng", QString("Signs"), false, true}};
    preset.tags.genre = "Drama";
    preset.tags.cover = cover;
    // A false return is required for the test to go on.
    ASSERT_FALSE(w.presets()->save(preset));
    // Making it the season preset is what lets Add Videos apply it to every episode.
    w.presets()->setSeasonPreset("The Show");

    // This is the file list that the Add Videos open dialog returns.
    dialogs.openFilesAnswers = {videos};
    trigger({"File", "Add Videos\u2026"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seasonWindow() != nullptr; }, 30000));
    // The spy is made before the click, so a videosQueued emitted during the click is caught by
    // isEmpty(), and a later one by wait().
    QSignalSpy queued(&w, &MainWindow::videosQueued);
    w.seasonWindow()->findChild<QPushButton*>("season_accept_button")->click();
    ASSERT_TRUE(!queued.isEmpty() || queued.wait(60000));
    JobQueue& queue = w.queueRunner()->queue();
    ASSERT_EQ(queue.jobs().size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Allows up to three minutes for every job to end. The state is then checked job by
            // job, so a failure prints that job's cause and summary.
            return std::all_of(queue.jobs().begin(), queue.jobs().end(),
                               [](const Job& job) { return hasEnded(job.state); });
        },
        180000));
    for (int n = 1; n <= 3; ++n) {
        // Job n-1 is expected to hold episode n, so the queue keeps the order of the list given to
        // the open dialog.
        const Job& job = queue.jobs()[size_t(n - 1)];
        SCOPED_TRACE(n);
        EXPECT_EQ(job.state, JobState::Completed) << job.cause.toStdString() << job.summary.toStdString();
        const std::optional<MediaReport> report = media.inspect(job.outputPath());
        ASSERT_TRUE(report);
        const MediaTrack& general = *report->tracksOfType("General").front();
        EXPECT_EQ(general.value("Collection").value_or(QString()), "The Show"); // the folder above "Season 1"
        EXPECT_EQ(general.value("Season").value_or(QString()), "1");
        EXPECT_EQ(general.value("Part").value_or(QString()), QString::number(n));
        EXPECT_EQ(general.value("Genre").value_or(QString()), "Drama");
        EXPECT_EQ(general.value("ContentType").value_or(QString()), "TV Show");
        EXPECT_EQ(general.value("Cover").value_or(QString()), "Yes");
        const auto texts = report->tracksOfType("Text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts.front()->value("Forced").value_or(QString()), "Yes");
        EXPECT_EQ(texts.front()->value("Title").value_or(QString()), "Signs");
    }
}

} // namespace
} // namespace corvane::testing

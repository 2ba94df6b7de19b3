// Chapters imported with a video whose folder cannot be written: they go to the
// program's own folder, the status bar says so, the job's output carries them, and
// they are removed with the video input.
#include "frames_fixture.h"

#include "support/read_only_folder.h"

#include "check/output_check.h"
#include "check/setup_expectation.h"
#include "mux/mux_command.h"
#include "platform/working_folder.h"

#include <QDirIterator>
#include <iostream>
#include <unistd.h>

namespace corvane::testing {
namespace {

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class ChapterImportTest : public FramesTest {
  protected:
    WorkingFolder before = workingFolder();
    QString programFolder;
    QString videoFolder;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        programFolder = dir.filePath(QStringLiteral("program"));
        videoFolder = dir.filePath(QStringLiteral("videos"));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        ASSERT_TRUE(QDir().mkpath(videoFolder));
        WorkingFolder folder;
        folder.runtimeBase = programFolder;
        useWorkingFolder(folder);
        FramesTest::SetUp();
    }
    void TearDown() override { useWorkingFolder(before); }
};

TEST_F(ChapterImportTest, ReadOnlyVideoFolderStillGivesTheVideosChapters) {
    const QString video = QDir(videoFolder).filePath(QStringLiteral("movie.mp4"));
    ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("with_chapters.mp4")), video));
    const QStringList videoFilesBefore = filesBelow(videoFolder);
    const ReadOnlyFolder readOnly(videoFolder);
    if (!readOnly.works())
        GTEST_SKIP() << "no folder could be made read-only here";
    const QString chaptersFolder = QDir(programFolder).filePath(QStringLiteral("Runtime/chapters"));

    config.saveChapImport("on");
    openThrough("input_button", video);
    EXPECT_TRUE(dialogs.messageLog().isEmpty()) << dialogs.messageLog().join('\n').toStdString();
    const QString imported = QDir(chaptersFolder).filePath(QStringLiteral("movie.txt"));
    ASSERT_EQ(panel->muxSetup().chapterInput, imported);
    EXPECT_EQ(text("chapter_input_entry"), "Imported chapters from: \"movie.mp4\"");
    EXPECT_EQ(panel->statusText(),
              QStringLiteral("Chapters of movie.mp4 imported into %1: its folder cannot be written")
                  .arg(QDir::toNativeSeparators(chaptersFolder)));
    EXPECT_EQ(filesBelow(videoFolder), videoFilesBefore);

    // The job's command carries them into the output, and the check counts the video's own.
    const MuxSetup& setup = panel->muxSetup();
    const QString output = dir.filePath(QStringLiteral("out.mp4"));
    panel->document().chooseOutput(output);
    ASSERT_EQ(setup.videoChapterCount, 2);
    const MuxCommand command = MuxCommand::form(quotedPath(builtMp4box()), setup);
    ASSERT_TRUE(command.failures.empty());
    const ToolResult ran = ProcessToolRunner().run(command.program, command.arguments);
    ASSERT_TRUE(ran.ok()) << ran.output.toStdString();
    const OutputCheckResult check = checkOutput(expectationOf(setup));
    EXPECT_TRUE(check.matches()) << check.differences.join('\n').toStdString();
    EXPECT_TRUE(check.summary.contains(QStringLiteral("2 chapters"))) << check.summary.toStdString();

    // Removing the video removes what was imported into the program's folder.
    control<QPushButton>("delete_input_button")->click();
    EXPECT_FALSE(QFileInfo::exists(imported));
}

// The output check holds the output to the video's own chapters: an output without
// them is no completed job, whatever became of the import.
TEST_F(ChapterImportTest, CheckExpectsTheVideosOwnChapters) {
    const QString video = copyOfMedia("with_chapters.mp4", "movie.mp4");
    tools.failAll = true;
    config.saveChapImport("on");
    openThrough("input_button", video);
    ASSERT_EQ(dialogs.messageLog().size(), 1);
    const MuxSetup& setup = panel->muxSetup();
    ASSERT_FALSE(setup.chapterInput);
    const QString output = dir.filePath(QStringLiteral("out.mp4"));
    panel->document().chooseOutput(output);
    // A muxer that leaves the chapters out (the video goes in as a raw track copy).
    ASSERT_TRUE(ProcessToolRunner()
                    .run(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-i", video,
                                                    "-map", "0", "-map_chapters", "-1", "-c", "copy", output})
                    .ok());
    const OutputCheckResult check = checkOutput(expectationOf(setup));
    EXPECT_TRUE(check.differences.contains(QStringLiteral("0 chapters, expected the video's own 2")))
        << check.differences.join('\n').toStdString();

    // Removing the imported chapters by hand is the user's choice: nothing is expected.
    control<QPushButton>("delete_chapter_input_button")->click();
    EXPECT_FALSE(panel->muxSetup().videoChapterCount);
}

} // namespace
} // namespace corvane::testing

// "Copy as shell command": the copied line, run by the shell from another folder,
// makes the same file as the job itself, whatever the names hold.
#include "job_fixture.h"

#include "ui/command_viewer/command_viewer.h"
#include "ui/common/hover_button.h"
#include "ui/common/widget_helpers.h"
#include "ui/job/job_launcher.h"
#include "ui/job/mux_job.h"
#include "util/shell_quote.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>

namespace corvane::testing {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ShellCopy : public JobFixture {};

#ifndef Q_OS_WIN
TEST_F(ShellCopy, CopiedLineRunsTheJobExactlyForEveryHostileName) {
    // The tool as the program stores an included one: relative to the working folder.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Apps/mp4box")));
    ASSERT_TRUE(QFile::link(builtMp4box(), QStringLiteral("Apps/mp4box/MP4Box")));
    const QString storedTool = QStringLiteral("\"Apps/mp4box/MP4Box\"");

    const QStringList names = {
        QStringLiteral("it's"),     QStringLiteral("say \"hi\""), QStringLiteral("$HOME"),
        QStringLiteral("`id`"),     QStringLiteral("wow!"),       QStringLiteral("a;b"),
        QStringLiteral("a&b"),      QStringLiteral("#1"),         QStringLiteral("100%"),
        QStringLiteral(" two  b "), QStringLiteral("-dash"),      QStringLiteral("Ünïcødé 日本"),
    };
    JobLauncher launcher(*services, host, *runner);
    QPointer<MuxJob> job;
    QObject::connect(&launcher, &JobLauncher::jobStarted, [&job](MuxJob* started) { job = started; });
    CommandViewer viewer(host);

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        host.setup = MuxSetup{};
        host.tool = storedTool;
        const QString video = dir.filePath(name + QStringLiteral(".h264"));
        const QString subtitle = dir.filePath(name + QStringLiteral(".srt"));
        ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("video.h264")), video));
        ASSERT_TRUE(QFile::copy(testMedia(QStringLiteral("subtitle.srt")), subtitle));
        host.setup.videoInput = video;
        host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("23.976"));
        host.setup.videoTitle = name;
        host.setup.subtitleTracks[0].input = subtitle;
        host.setup.setDefaultOutput(video);
        const QString output = *host.setup.output;

        viewer.viewCommand();
        ASSERT_TRUE(viewer.window());
        auto* copy = viewer.window()->findChild<HoverButton*>(QStringLiteral("copy_as_shell_command"));
        ASSERT_TRUE(copy);
        EXPECT_EQ(widget_helpers::withoutMnemonic(copy->text()), QStringLiteral("Copy as shell command"));
        copy->click();
        const QString line = QGuiApplication::clipboard()->text();
        // The stored relative tool path becomes the absolute one.
        EXPECT_TRUE(line.startsWith(
            quoteShellArgument(dir.filePath(QStringLiteral("Apps/mp4box/MP4Box")), ShellKind::Posix) +
            QLatin1Char(' ')))
            << line.toStdString();

        launcher.start();
        ASSERT_TRUE(job);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !job->running(); }, 60000));
        ASSERT_EQ(job->outcome()->end, JobState::Completed) << job->window()->logText().toStdString();
        const QByteArray byJob = contents(output);
        ASSERT_FALSE(byJob.isEmpty());
        ASSERT_TRUE(QFile::remove(output));
        job->window()->close();

        QProcess shell;
        shell.setWorkingDirectory(QDir::rootPath());
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAll().toStdString();
        EXPECT_TRUE(contents(output) == byJob);
        // Nothing else appeared: no file named after a piece of the name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3 * (names.indexOf(name) + 1));
    }
}
#endif

TEST_F(ShellCopy, ViewFormCopyStaysAsItWas) {
    host.tool = QStringLiteral("\"/opt/tools/MP4Box\"");
    host.setup.videoInput = QStringLiteral("/v/a b.mp4");
    host.setup.videoFrameRate = FrameRate::fromText(QStringLiteral("25"));
    host.setup.setDefaultOutput(QStringLiteral("/v/a b.mp4"));
    CommandViewer viewer(host);
    viewer.viewCommand();
    auto* window = viewer.window();
    ASSERT_TRUE(window);
    window->findChild<HoverButton*>(QStringLiteral("copy_as_shell_command"))->click();
#ifndef Q_OS_WIN
    const QString expected = QStringLiteral(
        "/opt/tools/MP4Box -add '/v/a b.mp4#1:name=:lang=und:fps=25:ID=1' -new '/v/a b.muxed_output.mp4'");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(expected))
        << QGuiApplication::clipboard()->text().toStdString();
#endif
    window->findChild<HoverButton*>(QStringLiteral("copy_to_clipboard"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("\"/opt/tools/MP4Box\" -add \"/v/a b.mp4#1:name=:lang=und:fps=25:ID=1\" -new "
                             "\"/v/a b.muxed_output.mp4\"\n"));
}

} // namespace
} // namespace corvane::testing

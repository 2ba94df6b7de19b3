// The real program with a library in MediaInfo's place that is not MediaInfo: the first
// reading of a file says why in a box, and nothing crashes.
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::testing {
namespace {

#ifdef Q_OS_LINUX

TEST(MediaInfoMissing, TheFirstReadingSaysWhyInABox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The system's loader looks in LD_LIBRARY_PATH first: there "libmediainfo.so.0" is
    // Qt Core, which lacks every function of MediaInfo's.
    const QString libraries = dir.filePath(QStringLiteral("lib"));
    ASSERT_TRUE(QDir().mkpath(libraries));
    ASSERT_TRUE(QFile::link(
        QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(QStringLiteral("libQt6Core.so.6")),
        QDir(libraries).filePath(QStringLiteral("libmediainfo.so.0"))));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
    const QString script = dir.filePath(QStringLiteral("inputs.txt"));
    QFile inputs(script);
    ASSERT_TRUE(inputs.open(QIODevice::WriteOnly));
    inputs.write(QFile::encodeName(testMedia(QStringLiteral("plain.mkv"))) + '\n');
    inputs.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
    // Drops the file once the window shows; a box after that ends the run, named.
    environment.insert(QStringLiteral("CORVANE_TEST_DRIVE"), script);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray fromEnvironment = qgetenv("CORVANE_PROGRAM");
    program.start(fromEnvironment.isEmpty() ? QStringLiteral(CORVANE_BUILT_PROGRAM)
                                            : QString::fromLocal8Bit(fromEnvironment),
                  {});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(120000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const QByteArray output = program.readAll();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_TRUE(output.contains("a box opened: MediaInfo")) << output.toStdString();
}

#endif

} // namespace
} // namespace corvane::testing

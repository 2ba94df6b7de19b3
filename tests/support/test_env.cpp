#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace corvane::testing {

namespace {

QString fromEnvironmentOr(const char* variable, const char* builtIn) {
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? QString::fromUtf8(builtIn) : set;
}

// A test that reads a missing file would fail with a message about the file; this
// says once what is missing and how to make it.
[[noreturn]] void missing(const QString& what, const QString& path, const QString& remedy) {
    std::fprintf(stderr, "%s not found at %s: %s\n", qPrintable(what), qPrintable(path), qPrintable(remedy));
    std::exit(EXIT_FAILURE);
}

} // namespace

QString testMediaDir() {
    const QString dir = fromEnvironmentOr("CORVANE_TEST_MEDIA", CORVANE_BUILT_TEST_MEDIA);
    // The media script leaves its stamp only once every file is made.
    if (QDir(dir).entryList({QStringLiteral(".complete-*")}, QDir::Files | QDir::Hidden).isEmpty())
        missing(QStringLiteral("Test media"), dir,
                QStringLiteral("make them with `ctest -R make_test_media` in the build folder or "
                               "`bash tests/media/make_test_media.sh %1`")
                    .arg(dir));
    return dir;
}

QString testMedia(const QString& name) {
    return QDir(testMediaDir()).filePath(name);
}

QString builtMp4box() {
    const QString path = fromEnvironmentOr("CORVANE_MP4BOX", CORVANE_BUILT_MP4BOX);
    if (!QFileInfo(path).isExecutable())
        missing(QStringLiteral("The included muxer"), path,
                QStringLiteral("build it with `cmake --build <build folder> --target MP4Box`"));
    return path;
}

QString sourceDir() {
    return fromEnvironmentOr("CORVANE_SOURCE_DIR", CORVANE_BUILT_SOURCE_DIR);
}

QStringList folderEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace corvane::testing

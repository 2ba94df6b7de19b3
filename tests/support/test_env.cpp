#include "support/test_env.h"

#include <QDir>

namespace corvane::testing {

QString testMediaDir() {
    return qEnvironmentVariable("CORVANE_TEST_MEDIA");
}
QString testMedia(const QString& name) {
    return QDir(testMediaDir()).filePath(name);
}
QString builtMp4box() {
    return qEnvironmentVariable("CORVANE_MP4BOX");
}

} // namespace corvane::testing

#include "platform/terminal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

// No terminal can be shown in the test environment; only the case without one is checked.
TEST(VisibleTerminal, NoTerminalOnPathIsReported) {
    QTemporaryDir emptyDir;
    ASSERT_TRUE(emptyDir.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", emptyDir.path().toLocal8Bit());

    QString error;
    const bool started = runInVisibleTerminal("/usr/bin/true", {"a b"}, nullptr, &error) != nullptr;
    qputenv("PATH", oldPath);

    EXPECT_FALSE(started);
    EXPECT_TRUE(error.contains("xterm")) << error.toStdString();
}

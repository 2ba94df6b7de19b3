// Entry point of the widget test executables: a real QApplication (offscreen in CI)
// around GoogleTest.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/detached_work_wait.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A reading or check a test's window left behind ends on its own; the executable
    // ends as the program does: after it, or, if it is still inside a library, without
    // the static destructors that library's thread would run into.
    if (!corvane::testing::waitForDetachedWork(20000)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}

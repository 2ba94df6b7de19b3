// Entry point of the widget test executables: a real QApplication (offscreen in CI)
// around GoogleTest.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "util/detached_work.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A reading or check a test's window left behind ends on its own; the executable
    // ends as the program does: after it, or, if it is still inside a library, without
    // the static destructors that library's thread would run into.
    QElapsedTimer clock;
    clock.start();
    while (corvane::unfinishedDetachedWork() > 0 && clock.elapsed() < 20000)
        QThread::msleep(5);
    if (corvane::unfinishedDetachedWork() > 0) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}

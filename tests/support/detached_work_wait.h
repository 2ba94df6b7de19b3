#pragma once

// Readings nobody waits for (a drop being sorted, a frame's reading given up on) read
// through the inspector of the test that started them: a fixture waits for them to end
// before its inspector goes. Header-only, for the tests that link the core.

#include "util/detached_work.h"

#include <QElapsedTimer>
#include <QThread>

namespace corvane::testing {

inline bool waitForDetachedWork(int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (unfinishedDetachedWork() > 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace corvane::testing

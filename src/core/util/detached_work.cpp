#include "util/detached_work.h"

#include <atomic>
#include <thread>

namespace corvane {

namespace {
std::atomic<int> unfinishedWork{0};
} // namespace

void runDetached(std::function<void()> work) {
    ++unfinishedWork;
    std::thread([work = std::move(work)]() mutable {
        work();
        work = nullptr; // what it holds goes before it counts as ended
        --unfinishedWork;
    }).detach();
}

int unfinishedDetachedWork() {
    return unfinishedWork.load();
}

} // namespace corvane

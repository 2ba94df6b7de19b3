#pragma once

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>

namespace corvane {

// Work that nobody waits for: a reading of a file that may never end (a crafted file
// MediaInfo parses for minutes, a share that stopped answering). It runs on a thread of
// its own rather than a pool's, since a pool is waited for when the program ends and a
// pool full of held readers would keep every later reading waiting for a free thread.
// Whatever the work uses must outlive it, and its results go back through a path that
// holds nothing once their receiver is gone (a QPromise, or a guarded queued call).
void runDetached(std::function<void()> work);

// Detached work that has not ended yet. The program ends without running its static
// destructors while any is left, since such work may still be inside MediaInfo.
int unfinishedDetachedWork();

// The result of detached work, for a watcher on the asking thread. The promise is shared
// with the work, so the future stays valid whoever goes first.
template <typename Work> auto runDetachedForResult(Work work) -> QFuture<decltype(work())> {
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    runDetached([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace corvane

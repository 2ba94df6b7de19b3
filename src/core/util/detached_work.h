#pragma once

#include <functional>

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

} // namespace corvane

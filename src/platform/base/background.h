// Threads that nobody waits for: a close that gives a removed file's place back, a folder synced
// while a commit goes on. Each runs on a thread of its own; the only one to wait for them is a
// fork, which waits for every such thread still alive to have ended whole: a child born while one
// of them held a lock (of the allocator, say) would wait for that lock forever.
#pragma once

#include <functional>

namespace ky {

// Runs `work` on a thread of its own. Throws std::system_error when no thread is to be had
// (the caller then does the work itself).
void RunInBackground(std::function<void()> work);

// Waits until every thread started by RunInBackground has ended. Called before each fork of
// the process.
void JoinBackground();

}  // namespace ky

#pragma once

// The library's worker threads: one per core, started on first use and never
// ended. They are left running at exit on purpose: joining them from a static
// destructor would make the host's exit wait for an encode, and destroying the
// queue under a waiting thread is undefined. Work given to them must hold what
// it reads (shared pointers, implicitly shared pictures) and must not reach
// into the host's objects.
//
// Internal: not installed.

#include <cstddef>
#include <functional>

namespace Vexaro::PhotoUtil::Png {

// Queues the task; some worker runs it soon. Never blocks.
void RunOnWorker(std::function<void()> task);

// How many workers there are (at least one).
size_t WorkerCount();

// Runs work(0) ... work(count - 1), each once, on the workers and on the
// calling thread, and returns when all have returned. The caller takes items
// too, so this never waits for a worker that has not started (a worker may
// itself call it).
void ForEachOnWorkers(int count, const std::function<void(int)>& work);

} // namespace Vexaro::PhotoUtil::Png

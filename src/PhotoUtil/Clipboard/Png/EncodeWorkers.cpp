/*
 * Feeds a process-wide queue of tasks to detached threads, and builds a parallel loop on top of
 * it. The threads take tasks from the front of the queue, sleeping while it is empty. The loop
 * queues helpers that share a counter with the caller, so whoever is free takes the next item. The
 * caller then waits for items finished, not for helpers, so a helper that starts late holds
 * nothing up.
 */
#include "PhotoUtil/Clipboard/Png/EncodeWorkers_p.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Vexaro::PhotoUtil::Png {

namespace {

class Workers
{
public:
    explicit Workers(size_t count) : m_count(count)
    {
        for (size_t i = 0; i < count; ++i) {
            std::thread([this] { Run(); }).detach();
        }
    }

    void Add(std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

    size_t Count() const { return m_count; }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The condition is tested before sleeping, so a task queued before this thread
                // began to wait is not missed, and a spurious wake goes back to sleep.
                m_ready.wait(lock, [this] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Runs with the lock released, so that others can take tasks meanwhile and the task
            // may queue more itself.
            task();
        }
    }

    const size_t m_count;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

// hardware_concurrency may answer 0 when the count is unknown; the floor of one keeps queued tasks
// running and the helper count from wrapping.
Workers& TheWorkers()
{
    // Never destroyed: see the header.
    static Workers* const workers = new Workers(std::max<size_t>(1, std::thread::hardware_concurrency()));
    return *workers;
}

} // namespace

void RunOnWorker(std::function<void()> task)
{
    TheWorkers().Add(std::move(task));
}

size_t WorkerCount()
{
    return TheWorkers().Count();
}

void ForEachOnWorkers(int count, const std::function<void(int)>& work)
{
    if (count <= 0) {
        return;
    }
    // Shared with helpers that may start after this call has returned: they
    // then find no item left and touch nothing else.
    struct Items
    {
        std::function<void(int)> work;
        int count;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        std::mutex mutex;
        std::condition_variable finished;

        void Take()
        {
            for (int item = next.fetch_add(1); item < count; item = next.fetch_add(1)) {
                work(item);
                if (done.fetch_add(1) + 1 == count) {
                    // Although done is atomic, the lock is needed: without it the notice could
                    // fall between the waiter's test and its sleep, and be lost.
                    const std::lock_guard<std::mutex> lock(mutex);
                    finished.notify_all();
                }
            }
        }
    };
    auto items = std::make_shared<Items>();
    items->work = work;
    items->count = count;
    // One less because the caller works too: 8 workers and 3 items give 2 helpers, a single item
    // none.
    const size_t helpers = std::min<size_t>(WorkerCount(), static_cast<size_t>(count)) - 1;
    for (size_t i = 0; i < helpers; ++i) {
        TheWorkers().Add([items] { items->Take(); });
    }
    items->Take();
    std::unique_lock<std::mutex> lock(items->mutex);
    items->finished.wait(lock, [&] { return items->done.load() == count; });
}

} // namespace Vexaro::PhotoUtil::Png

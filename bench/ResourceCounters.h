#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace PhotoUtilBench {

// Adds to a benchmark's output what the process spent per iteration besides
// the wall-clock time: minor page faults (fresh memory being handed out by the
// kernel), and user and system CPU time over all threads (Qt converts large
// pictures on worker threads). Live it across the timing loop only.
class ResourceCounters
{
public:
    explicit ResourceCounters(benchmark::State& state) : m_state(state) { getrusage(RUSAGE_SELF, &m_start); }
    ~ResourceCounters()
    {
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        const auto average = benchmark::Counter::kAvgIterations;
        m_state.counters["faults"] =
            benchmark::Counter(static_cast<double>(end.ru_minflt - m_start.ru_minflt), average);
        m_state.counters["user_ms"] = benchmark::Counter(Milliseconds(end.ru_utime, m_start.ru_utime), average);
        m_state.counters["sys_ms"] = benchmark::Counter(Milliseconds(end.ru_stime, m_start.ru_stime), average);
    }
    ResourceCounters(const ResourceCounters&) = delete;
    ResourceCounters& operator=(const ResourceCounters&) = delete;

private:
    static double Milliseconds(const timeval& end, const timeval& start)
    {
        return static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
               static_cast<double>(end.tv_usec - start.tv_usec) / 1e3;
    }

    benchmark::State& m_state;
    rusage m_start{};
};

} // namespace PhotoUtilBench

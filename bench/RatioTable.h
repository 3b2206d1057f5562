#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace PhotoUtilBench {

// What a case must show: the library's median at most `value` times the
// baseline's, at least `value` times faster than the baseline, or only a report.
struct Goal
{
    enum class Kind
    {
        AtMost,
        FasterBy,
        Report,
    };
    Kind kind = Kind::Report;
    double value = 0.0;

    static Goal AtMost(double ratio) { return {Kind::AtMost, ratio}; }
    static Goal FasterBy(double factor) { return {Kind::FasterBy, factor}; }
    static Goal ReportOnly() { return {Kind::Report, 0.0}; }
};

using BenchFunction = void (*)(benchmark::State&);

// One row of the table: the library's benchmark and its baseline, registered as
// "<key>/library" and "<key>/baseline" so that both run in the same program.
struct CasePair
{
    int order = 0;
    std::string key;
    std::string title;
    std::string baselineTitle;
    Goal goal;
};

// A row without a baseline: a quantity the library's benchmark measures itself
// (a stall in milliseconds, a count) and reports in the counter ValueCounter,
// judged against a bound of its own.
struct ValueCase
{
    int order = 0;
    std::string key;
    std::string title;
    std::string unit; // printed after the value: "ms", or empty for a count
    double atMost = 0.0;
};

inline constexpr const char* ValueCounter = "value";

// How a case's iterations are timed: by the wall clock around the loop, or by
// the benchmark itself (State::SetIterationTime) when an iteration does more
// than the operation measured, as when another process does the work.
enum class Timing
{
    WallClock,
    Manual,
};

// Registers both benchmarks of a case, timed by the wall clock (Qt may convert
// on worker threads) unless told otherwise, and shown in the given unit.
// A repetition count other than 0 overrides the program's for these cases (the
// cases across processes, where one iteration takes seconds).
void RegisterPair(const CasePair& pair, BenchFunction library, BenchFunction baseline,
                  benchmark::TimeUnit unit = benchmark::kMillisecond, Timing timing = Timing::WallClock,
                  int repetitions = 0);

// Registers the library's benchmark of a case measured against the baseline of
// another case (the key given), registered with RegisterPair: that baseline
// then runs once for both.
void RegisterAgainst(const CasePair& pair, const std::string& baselineKey, BenchFunction library,
                     benchmark::TimeUnit unit = benchmark::kMillisecond, Timing timing = Timing::WallClock,
                     int repetitions = 0);

// Registers a row without a baseline, one iteration per repetition, timed by
// the benchmark itself; the table shows the median of the repetitions' values
// and the largest.
void RegisterValue(const ValueCase& row, BenchFunction library, int repetitions = 0);

// Prints Google Benchmark's own console output and, once every benchmark has
// run, the table of medians and ratios for the registered pairs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Measured
    {
        double medianSeconds = 0.0;
        double medianValue = 0.0;
        double maxValue = 0.0;
        bool hasMax = false;
        std::string label;
        std::string error;
    };
    void PrintPair(std::ostream& out, const CasePair& pair, int& goals, int& met) const;
    void PrintValue(std::ostream& out, const ValueCase& row, int& goals, int& met) const;
    // Keyed by the registered name ("<key>/library"). A median aggregate wins
    // over a single run, so a run without repetitions still yields a value.
    std::map<std::string, Measured> m_measured;
    std::map<std::string, bool> m_fromMedian;
};

} // namespace PhotoUtilBench

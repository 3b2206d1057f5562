/*
 * Keeps the list of benchmark cases and prints a Markdown table of how each one did against its
 * goal. The Register functions store a row and register its benchmarks under names built from the
 * row's key. While benchmarks run, ReportRuns files the results under those same names. Finalize
 * then looks each row up by name, prints it and counts the goals met. Registration and lookup must
 * therefore build names the same way, and all rows must be registered before Finalize runs.
 */
#include "RatioTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <utility>

namespace PhotoUtilBench {
namespace {

// The list is a function-local static because cases register from initializers of namespace-scope
// objects in other source files. It is constructed on first use, whichever of those initializers
// runs first.
std::vector<CasePair>& Pairs()
{
    static std::vector<CasePair> pairs;
    return pairs;
}

std::vector<ValueCase>& Values()
{
    static std::vector<ValueCase> values;
    return values;
}

std::string LibraryName(const CasePair& pair)
{
    return pair.key + "/library";
}

// The cases measured against another case's baseline, by key.
std::map<std::string, std::string>& SharedBaselines()
{
    static std::map<std::string, std::string> shared;
    return shared;
}

// A case registered through RegisterAgainst borrows another key's baseline: "X11Photo/png-Altai"
// gives "X11Photo/private-Altai/baseline". Any other case uses its own key.
std::string BaselineName(const CasePair& pair)
{
    const auto shared = SharedBaselines().find(pair.key);
    return (shared != SharedBaselines().end() ? shared->second : pair.key) + "/baseline";
}

// Under Timing::Manual the benchmark function has to call SetIterationTime in each iteration, as
// RunCopyAndRead does. A repetition count of zero or less leaves the benchmark library's default
// in force.
void Configure(benchmark::internal::Benchmark* bench, benchmark::TimeUnit unit, Timing timing, int repetitions)
{
    bench->Unit(unit);
    if (timing == Timing::Manual) {
        bench->UseManualTime();
    } else {
        bench->UseRealTime();
    }
    if (repetitions > 0) {
        bench->Repetitions(repetitions);
    }
}

// A duration with three significant digits in the unit that suits it.
std::string FormatSeconds(double seconds)
{
    const char* unit = "s";
    double value = seconds;
    if (seconds < 1e-6) {
        value = seconds * 1e9;
        unit = "ns";
    } else if (seconds < 1e-3) {
        value = seconds * 1e6;
        unit = "us";
    } else if (seconds < 1.0) {
        value = seconds * 1e3;
        unit = "ms";
    }
    char text[32];
    // The decimals shrink as the value grows: 0.00153 s prints as "1.53 ms", 0.0153 s as "15.3 ms"
    // and 0.153 s as "153 ms".
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : value < 100 ? "%.1f %s" : "%.0f %s", value, unit);
    return text;
}

std::string FormatNumber(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FormatValue(double value, const std::string& unit)
{
    // Whole numbers lose their decimals, so a bound of 50.0 prints as "50 ms", while 3.456 gives
    // "3.46 ms" and 12.34 gives "12.3 ms".
    std::string text = FormatNumber(value, value == std::floor(value) ? 0 : value < 10 ? 2 : 1);
    return unit.empty() ? text : text + " " + unit;
}

std::string FormatGoal(const Goal& goal)
{
    switch (goal.kind) {
    case Goal::Kind::AtMost:
        return "<= " + FormatNumber(goal.value, 2);
    case Goal::Kind::FasterBy:
        return ">= " + FormatNumber(goal.value, 0) + "x faster";
    case Goal::Kind::Report:
        break;
    }
    return "report";
}

std::string FormatRatio(const Goal& goal, double ratio)
{
    std::string text = FormatNumber(ratio, 2);
    // The ratio is library time over baseline time, so the speed-up is its inverse: 0.05 prints as
    // "0.05 (20.0x faster)". A zero ratio is left without one, which avoids dividing by zero.
    if (goal.kind == Goal::Kind::FasterBy && ratio > 0) {
        text += " (" + FormatNumber(1.0 / ratio, 1) + "x faster)";
    }
    return text;
}

bool GoalMet(const Goal& goal, double ratio)
{
    switch (goal.kind) {
    case Goal::Kind::AtMost:
        return ratio <= goal.value;
    case Goal::Kind::FasterBy:
        // A goal of 10 times faster is met by a ratio of 0.08 (12.5x) and missed by 0.125 (8x).
        return ratio > 0 && 1.0 / ratio >= goal.value;
    case Goal::Kind::Report:
        break;
    }
    // Report has no bound to miss. PrintPair leaves such rows out of both totals, whatever is
    // returned here.
    return true;
}

} // namespace

void RegisterPair(const CasePair& pair, BenchFunction library, BenchFunction baseline, benchmark::TimeUnit unit,
                  Timing timing, int repetitions)
{
    Pairs().push_back(pair);
    for (benchmark::internal::Benchmark* bench : {benchmark::RegisterBenchmark(LibraryName(pair).c_str(), library),
                                                  benchmark::RegisterBenchmark(BaselineName(pair).c_str(), baseline)}) {
        // Both sides get the same clock and repetitions, so that their medians can be divided by
        // each other.
        Configure(bench, unit, timing, repetitions);
    }
}

// Registers no baseline of its own: the case that owns baselineKey must register it. If that
// baseline did not run, PrintPair omits this row.
void RegisterAgainst(const CasePair& pair, const std::string& baselineKey, BenchFunction library,
                     benchmark::TimeUnit unit, Timing timing, int repetitions)
{
    Pairs().push_back(pair);
    SharedBaselines()[pair.key] = baselineKey;
    Configure(benchmark::RegisterBenchmark(LibraryName(pair).c_str(), library), unit, timing, repetitions);
}

void RegisterValue(const ValueCase& row, BenchFunction library, int repetitions)
{
    Values().push_back(row);
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark((row.key + "/library").c_str(), library);
    Configure(bench, benchmark::kMillisecond, Timing::Manual, repetitions);
    // One iteration per repetition makes each counter value belong to a single measurement, so the
    // median and maximum are taken over those separate values.
    bench->Iterations(1);
    bench->ComputeStatistics("max", [](const std::vector<double>& values) {
        // Dereferencing max_element of an empty range would be undefined, hence the check.
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    });
}

RatioReporter::RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The function name is the registered name without the suffixes the benchmark library
        // appends for repetitions or manual time, so it matches what LibraryName and BaselineName
        // build.
        const std::string name = run.run_name.function_name;
        Measured& measured = m_measured[name];
        if (run.error_occurred) {
            // The entry and its error stay even if other repetitions succeed, and the row then
            // prints as not measured.
            measured.error = run.error_message;
            continue;
        }
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool isMax = run.run_type == Run::RT_Aggregate && run.aggregate_name == "max";
        const bool isSingle = run.run_type == Run::RT_Iteration;
        const auto value = run.counters.find(ValueCounter);
        if (isMax && value != run.counters.end()) {
            measured.maxValue = value->second.value;
            measured.hasMax = true;
        }
        // A lone repetition yields no median aggregate, so single runs fill the entry until a
        // median arrives. After that, m_fromMedian keeps later single runs from overwriting it.
        if (isMedian || (isSingle && !m_fromMedian[name])) {
            // The adjusted time is per iteration in the run's own unit. Dividing by the multiplier
            // gives seconds: 250 ms / 1000 = 0.25.
            measured.medianSeconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            measured.medianValue = value != run.counters.end() ? value->second.value : 0.0;
            measured.label = run.report_label;
            m_fromMedian[name] = isMedian;
        }
    }
}

void RatioReporter::PrintPair(std::ostream& out, const CasePair& pair, int& goals, int& met) const
{
    const auto library = m_measured.find(LibraryName(pair));
    const auto baseline = m_measured.find(BaselineName(pair));
    const bool ran = library != m_measured.end() && baseline != m_measured.end();
    if (!ran) {
        return; // filtered out of this run
    }
    const std::string error = !library->second.error.empty() ? library->second.error : baseline->second.error;
    const double libraryTime = library->second.medianSeconds;
    const double baselineTime = baseline->second.medianSeconds;
    std::string title = pair.title;
    if (!library->second.label.empty()) {
        title += " [" + library->second.label + "]";
    }
    out << "| " << title << " | " << pair.baselineTitle << " | ";
    const bool hasGoal = pair.goal.kind != Goal::Kind::Report;
    // Counted before the error check, so a goal that could not be measured still adds to the total
    // without being met.
    goals += hasGoal ? 1 : 0;
    if (!error.empty() || libraryTime <= 0 || baselineTime <= 0) {
        out << "- | - | - | " << FormatGoal(pair.goal) << " | not measured: " << error << " |\n";
        return;
    }
    const double ratio = libraryTime / baselineTime;
    const bool goalMet = GoalMet(pair.goal, ratio);
    met += hasGoal && goalMet ? 1 : 0;
    out << FormatSeconds(libraryTime) << " | " << FormatSeconds(baselineTime) << " | " << FormatRatio(pair.goal, ratio)
        << " | " << FormatGoal(pair.goal) << " | "
        << (!hasGoal  ? "reported"
            : goalMet ? "met"
                      : "MISSED")
        << " |\n";
}

void RatioReporter::PrintValue(std::ostream& out, const ValueCase& row, int& goals, int& met) const
{
    const auto library = m_measured.find(row.key + "/library");
    if (library == m_measured.end()) {
        return; // filtered out of this run
    }
    const Measured& measured = library->second;
    std::string title = row.title;
    if (!measured.label.empty()) {
        title += " [" + measured.label + "]";
    }
    ++goals;
    out << "| " << title << " | - | ";
    const std::string goal = "<= " + FormatValue(row.atMost, row.unit);
    if (!measured.error.empty()) {
        out << "- | - | - | " << goal << " | not measured: " << measured.error << " |\n";
        return;
    }
    // The median decides the result; the largest value is only shown beside it.
    const bool goalMet = measured.medianValue <= row.atMost;
    met += goalMet ? 1 : 0;
    out << FormatValue(measured.medianValue, row.unit);
    if (measured.hasMax) {
        out << " (largest " << FormatValue(measured.maxValue, row.unit) << ")";
    }
    out << " | - | - | " << goal << " | " << (goalMet ? "met" : "MISSED") << " |\n";
}

void RatioReporter::Finalize()
{
    // Pairs and value rows, in the order of their numbers.
    std::vector<std::pair<int, std::function<void(std::ostream&, int&, int&)>>> rows;
    for (const CasePair& pair : Pairs()) {
        rows.emplace_back(pair.order,
                          [this, &pair](std::ostream& out, int& goals, int& met) { PrintPair(out, pair, goals, met); });
    }
    for (const ValueCase& row : Values()) {
        rows.emplace_back(row.order,
                          [this, &row](std::ostream& out, int& goals, int& met) { PrintValue(out, row, goals, met); });
    }
    // Rows with equal order numbers keep their place: pairs before value rows, each in order of
    // registration.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::ostream& out = GetOutputStream();
    out << "\nMedians of the repetitions, wall-clock time per call; ratio = library / baseline. Rows without a\n"
           "baseline give the median of their repetitions' values (and the largest) against a bound of their own.\n\n";
    out << "| case | baseline | library | baseline time | ratio | goal | result |\n";
    out << "|---|---|---:|---:|---:|---|---|\n";
    int goals = 0;
    int met = 0;
    for (const auto& row : rows) {
        row.second(out, goals, met);
    }
    out << "\nGoals met: " << met << " of " << goals << "\n";
    out << std::flush;
}

} // namespace PhotoUtilBench

#include "RatioTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace PhotoUtilBench {
namespace {

std::vector<CasePair>& Pairs()
{
    static std::vector<CasePair> pairs;
    return pairs;
}

std::string LibraryName(const CasePair& pair)
{
    return pair.key + "/library";
}

std::string BaselineName(const CasePair& pair)
{
    return pair.key + "/baseline";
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
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : value < 100 ? "%.1f %s" : "%.0f %s", value, unit);
    return text;
}

std::string FormatNumber(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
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
        return ratio > 0 && 1.0 / ratio >= goal.value;
    case Goal::Kind::Report:
        break;
    }
    return true;
}

} // namespace

void RegisterPair(const CasePair& pair, BenchFunction library, BenchFunction baseline, benchmark::TimeUnit unit,
                  Timing timing)
{
    Pairs().push_back(pair);
    for (benchmark::internal::Benchmark* bench : {benchmark::RegisterBenchmark(LibraryName(pair).c_str(), library),
                                                  benchmark::RegisterBenchmark(BaselineName(pair).c_str(), baseline)}) {
        bench->Unit(unit);
        if (timing == Timing::Manual) {
            bench->UseManualTime();
        } else {
            bench->UseRealTime();
        }
    }
}

RatioReporter::RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const std::string name = run.run_name.function_name;
        Measured& measured = m_measured[name];
        if (run.error_occurred) {
            measured.error = run.error_message;
            continue;
        }
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool isSingle = run.run_type == Run::RT_Iteration;
        if (isMedian || (isSingle && !m_fromMedian[name])) {
            measured.medianSeconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            measured.label = run.report_label;
            m_fromMedian[name] = isMedian;
        }
    }
}

void RatioReporter::Finalize()
{
    std::vector<CasePair> pairs = Pairs();
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const CasePair& a, const CasePair& b) { return a.order < b.order; });

    std::ostream& out = GetOutputStream();
    out << "\nMedians of the repetitions, wall-clock time per call; ratio = library / baseline.\n\n";
    out << "| case | baseline | library | baseline time | ratio | goal | result |\n";
    out << "|---|---|---:|---:|---:|---|---|\n";
    int goals = 0;
    int met = 0;
    for (const CasePair& pair : pairs) {
        const auto library = m_measured.find(LibraryName(pair));
        const auto baseline = m_measured.find(BaselineName(pair));
        const bool ran = library != m_measured.end() && baseline != m_measured.end();
        if (!ran) {
            continue; // filtered out of this run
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
        goals += hasGoal ? 1 : 0;
        if (!error.empty() || libraryTime <= 0 || baselineTime <= 0) {
            out << "- | - | - | " << FormatGoal(pair.goal) << " | not measured: " << error << " |\n";
            continue;
        }
        const double ratio = libraryTime / baselineTime;
        const bool goalMet = GoalMet(pair.goal, ratio);
        met += hasGoal && goalMet ? 1 : 0;
        out << FormatSeconds(libraryTime) << " | " << FormatSeconds(baselineTime) << " | "
            << FormatRatio(pair.goal, ratio) << " | " << FormatGoal(pair.goal) << " | "
            << (!hasGoal  ? "reported"
                : goalMet ? "met"
                          : "MISSED")
            << " |\n";
    }
    out << "\nGoals met: " << met << " of " << goals << "\n";
    out << std::flush;
}

} // namespace PhotoUtilBench

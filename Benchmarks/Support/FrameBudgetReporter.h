#pragma once
// A console reporter that also keeps each benchmark's real time per iteration in
// milliseconds, so a binary can print its steps against the 8.3 ms frame budget of a
// 120 Hz screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline constexpr double kFrameBudgetMs = 1000.0 / 120.0;

class FrameBudgetReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> milliseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            milliseconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    // One line per benchmark whose name starts with `only`: "<prefix> <name>: x ms per step,
    // y% of the 8.3 ms frame budget (target < t ms)".
    void printAgainstBudget(const char* prefix, double targetMs, const std::string& only = "") const {
        for (const auto& [name, ms] : milliseconds)
            if (name.rfind(only, 0) == 0)
                std::printf("%s %s: %.3f ms per step, %.1f%% of the %.1f ms frame budget (target < %.0f ms)\n", prefix,
                            name.c_str(), ms, 100.0 * ms / kFrameBudgetMs, kFrameBudgetMs, targetMs);
    }
};

}  // namespace bench

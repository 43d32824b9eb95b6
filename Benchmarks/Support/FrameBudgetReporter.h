#pragma once
// The median reporter that also prints each benchmark's median step time against the
// 8.3 ms frame budget of a 120 Hz screen.
#include "Benchmarks/Support/MedianReporter.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline constexpr double kFrameBudgetMs = 1000.0 / 120.0;

class FrameBudgetReporter : public MedianReporter {
public:
    // One line per benchmark whose name starts with `only`: "<prefix> <name>: x ms per step
    // (median), y% of the 8.3 ms frame budget (target < t ms)".
    void printAgainstBudget(const char* prefix, double targetMs, const std::string& only = "") const {
        for (const auto& [name, ms] : milliseconds)
            if (name.rfind(only, 0) == 0)
                std::printf("%s %s: %.3f ms per step (median), %.1f%% of the %.1f ms frame budget (target < %g ms)\n", prefix,
                            name.c_str(), ms, 100.0 * ms / kFrameBudgetMs, kFrameBudgetMs, targetMs);
    }
};

}  // namespace bench

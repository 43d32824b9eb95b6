#pragma once
// The console report plus each benchmark's median real time in milliseconds, for the summary
// lines a benchmark binary prints after its runs (ratios, budgets). Header only: every
// benchmark binary that prints such a summary includes it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Median real time of each benchmark by its name without the aggregate suffix: the
    // "median" aggregate when repeated, the one run otherwise.
    std::map<std::string, double> milliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedRealTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    milliseconds[name] = ms;
                    repeated_[name] = true;
                }
            } else if (!repeated_[name]) {
                milliseconds[name] = ms;
            }
        }
    }

    // The arguments with five repetitions, randomly interleaved across benchmarks and shown
    // as aggregates, unless the command line already chooses a repetition count: on a busy
    // machine one run of each says little, and interleaving pairs ours with its reference.
    static std::vector<char*> repeatedByDefault(int argc, char** argv) {
        std::vector<char*> out(argv, argv + argc);
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) return out;
        static char repetitions[] = "--benchmark_repetitions=5";
        static char interleaving[] = "--benchmark_enable_random_interleaving=true";
        static char aggregates[] = "--benchmark_display_aggregates_only=true";
        out.insert(out.begin() + 1, {repetitions, interleaving, aggregates});
        return out;
    }

private:
    std::map<std::string, bool> repeated_;
};

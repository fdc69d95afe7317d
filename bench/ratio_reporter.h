#pragma once
// What the benches that print ratios share. RatioReporter prints the runs as the console does and keeps each run's time per iteration, by benchmark
// name, for the ratios a bench prints at its end: wall time for runs measured in real time
// ("…/real_time"), CPU time otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The times of a bench's iterations, for the figures it prints at its end: their mean, never
// the last iteration's alone.
class IterationTimes {
public:
    // Keeps one iteration's time and hands it back, for SetIterationTime.
    double add(double seconds) {
        total_ += seconds;
        ++count_;
        return seconds;
    }
    double mean() const { return count_ > 0 ? total_ / count_ : 0; }

private:
    double total_ = 0;
    int count_ = 0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string name = run.benchmark_name();
            const bool wall = name.ends_with("/real_time");
            nanoseconds[name] = (wall ? run.real_accumulated_time : run.cpu_accumulated_time) * 1e9 / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// How many times `floor` the `value` is, with a floor of 0 read as a nanosecond.
inline double ratio(double value, double floor) { return value / std::max(floor, 1e-9); }

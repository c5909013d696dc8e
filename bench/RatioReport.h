#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// One line of the summary: a measured path, the floor it is held against,
// and the largest ratio of the two that counts as good enough.
struct Comparison {
    std::string label;
    std::string subject;  // benchmark function names
    std::string floor;
    double goal;  // 0: printed for insight, no goal of its own
};

// Prints every run like the console reporter does and keeps each
// benchmark's real time per iteration: the median of the repetitions when
// there are several, the single run's time otherwise.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Nanoseconds per iteration, or a negative value when the benchmark did
    // not run or failed.
    double nanoseconds(const std::string& name) const;

    // Why the benchmark failed; empty when it did not fail.
    std::string error(const std::string& name) const;

private:
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::string> errors_;
};

// The summary table: each comparison's two figures and their ratio, with
// whether the goal was met.
void printSummary(std::ostream& out, const CollectingReporter& results, std::span<const Comparison> comparisons);

#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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

// Hands every run to the reporter that --benchmark_format chose, and keeps
// each benchmark's real time per iteration: the median of the repetitions
// when there are several, the single run's time otherwise.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CollectingReporter(std::unique_ptr<benchmark::BenchmarkReporter> display);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Nanoseconds per iteration, or a negative value when the benchmark did
    // not run or failed.
    double nanoseconds(const std::string& name) const;

    // Why the benchmark failed; empty when it did not fail.
    std::string error(const std::string& name) const;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::string> errors_;
};

// The reporter Google Benchmark itself would show for the format named by
// the last --benchmark_format=console|json|csv among args (console when none);
// none for another format.
std::unique_ptr<benchmark::BenchmarkReporter> displayReporter(std::span<char* const> args, bool& console);

// The summary table: each comparison's two figures and their ratio, with
// whether the goal was met.
void printSummary(std::ostream& out, const CollectingReporter& results, std::span<const Comparison> comparisons);

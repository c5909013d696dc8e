/*
 * Gathers the real time of each benchmark while a wrapped reporter shows the runs, then prints how
 * each subject compares with its floor. ReportRuns sorts what it is given into three maps keyed by
 * function name: raw samples, median aggregates and error messages. printSummary reads them back
 * through nanoseconds and error, so it has to come after the benchmarks have run. The wrapped
 * reporter must not be null, because every callback dereferences it, yet displayReporter returns
 * null for a format it does not know.
 */
#include "bench/RatioReport.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <unistd.h>

namespace {

double toNanoseconds(double value, benchmark::TimeUnit unit)
{
    // The multiplier is units per second, so 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2,500,000 ns.
    return value * 1e9 / benchmark::GetTimeUnitMultiplier(unit);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // The list must not be empty, which nanoseconds checks first; 1, 2, 3, 4 gives mid 2 and (2 +
    // 3) / 2 = 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Microseconds with three significant figures at least, milliseconds once
// the figure passes ten thousand microseconds.
std::string duration(double ns)
{
    char text[32];
    if (ns >= 1e7)
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else if (ns >= 1e5)
        std::snprintf(text, sizeof text, "%.0f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    return text;
}

}  // namespace

CollectingReporter::CollectingReporter(std::unique_ptr<benchmark::BenchmarkReporter> display)
    : display_(std::move(display))
{
}

bool CollectingReporter::ReportContext(const Context& context) { return display_->ReportContext(context); }

void CollectingReporter::Finalize() { display_->Finalize(); }

void CollectingReporter::ReportRuns(const std::vector<Run>& runs)
{
    display_->ReportRuns(runs);
    for (const Run& run : runs) {
        // The function name leaves out arguments and the repetition count, so all repetitions of a
        // benchmark share one key.
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            errors_[name] = run.error_message;
            continue;
        }
        const double ns = toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        // Of the aggregates only the median is kept; the mean, the deviation and the rest are
        // dropped.
        if (run.run_type == Run::RT_Iteration)
            samples_[name].push_back(ns);
        else if (run.aggregate_name == "median")
            medians_[name] = ns;
    }
}

double CollectingReporter::nanoseconds(const std::string& name) const
{
    // The library's own median wins; the samples serve when it reported none, as with a single
    // repetition.
    if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
    if (const auto s = samples_.find(name); s != samples_.end() && !s->second.empty()) return median(s->second);
    return -1.0;
}

std::string CollectingReporter::error(const std::string& name) const
{
    const auto e = errors_.find(name);
    return e != errors_.end() ? e->second : std::string();
}

std::unique_ptr<benchmark::BenchmarkReporter> displayReporter(std::span<char* const> args, bool& console)
{
    constexpr std::string_view flag = "--benchmark_format=";
    std::string_view format = "console";
    // There is no break, so the last flag wins, and the null test allows argv's closing null in
    // the span.
    for (const char* arg : args)
        if (arg && std::string_view(arg).starts_with(flag)) format = std::string_view(arg).substr(flag.size());
    console = format == "console";
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    // Deprecated upstream, and still one of the formats the flag offers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    if (!console) return nullptr;
    auto options = benchmark::ConsoleReporter::OO_Tabular;
    // Colour codes are added only on a terminal, which keeps them out of redirected output.
    if (::isatty(STDOUT_FILENO)) options = benchmark::ConsoleReporter::OutputOptions(options | benchmark::ConsoleReporter::OO_Color);
    return std::make_unique<benchmark::ConsoleReporter>(options);
}

void printSummary(std::ostream& out, const CollectingReporter& results, std::span<const Comparison> comparisons)
{
    std::size_t labelWidth = 0;
    for (const Comparison& c : comparisons) labelWidth = std::max(labelWidth, c.label.size());

    out << "\nRatios to floors measured in this run (real time per iteration, median of the repetitions):\n";
    for (const Comparison& c : comparisons) {
        const double subject = results.nanoseconds(c.subject);
        const double floor = results.nanoseconds(c.floor);
        char line[256];
        // A floor of zero is turned away too, since it is the divisor below.
        if (subject < 0 || floor <= 0) {
            std::snprintf(line, sizeof line, "  %-*s  not measured:", int(labelWidth), c.label.c_str());
            out << line;
            const char* separator = " ";
            for (const std::string& name : {c.subject, c.floor}) {
                const std::string error = results.error(name);
                if (error.empty() && results.nanoseconds(name) >= 0) continue;
                out << separator << name << (error.empty() ? " did not run" : " failed (" + error + ")");
                separator = ", ";
            }
            out << '\n';
            continue;
        }
        const double ratio = subject / floor;
        char verdict[64];
        // Equality meets the goal: 300 ns over a floor of 200 ns is 1.50x, which meets a goal of
        // 1.5.
        if (c.goal > 0)
            std::snprintf(verdict, sizeof verdict, "(goal <= %gx) %s", c.goal, ratio <= c.goal ? "met" : "MISSED");
        else
            std::snprintf(verdict, sizeof verdict, "(no goal of its own)");
        std::snprintf(line, sizeof line, "  %-*s  %10s, floor %10s, ratio %6.2fx %s\n", int(labelWidth),
                      c.label.c_str(), duration(subject).c_str(), duration(floor).c_str(), ratio, verdict);
        out << line;
    }
}

// Runs every benchmark on Qt's headless platform, floors and measured paths
// interleaved in random order, then prints each path's ratio to its floor.
#include "bench/BenchWindow.h"
#include "bench/ColdStart.h"
#include "bench/RatioReport.h"

#include <QApplication>

#include <array>
#include <exception>
#include <iostream>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace {

// The second and third strings of a row are benchmark names, which BENCHMARK takes from the
// function's own name, so renaming a function means changing its rows here. The size is written
// out: a row too many does not compile, while a row too few leaves an empty entry at the end.
const std::array<Comparison, 11> kComparisons = {{
    {"draw frame (DrawSprite)", "BM_DrawSprite", "BM_DrawFloor", 3.0},
    {"  vs pixels written straight", "BM_DrawSprite", "BM_DrawPhysicalFloor", 0.0},
    {"painted point + repaint (handler)", "BM_PaintHandler", "BM_PaintFloor", 3.0},
    {"painted point + repaint (press event)", "BM_PaintMousePress", "BM_PaintFloor", 3.0},
    {"frame read (cmdLoad_Click)", "BM_FrameRead", "BM_BareRead", 1.5},
    {"  vs bare read + drawing floor", "BM_FrameRead", "BM_BareReadAndDraw", 0.0},
    {"frame save (cmdSave_Click)", "BM_FrameSave", "BM_BareWrite", 1.5},
    {"  vs the save's system calls, bare", "BM_FrameSave", "BM_BareCheckedWrite", 0.0},
    {"start-up (frmMain constructor)", "BM_WindowStartup", "BM_EmptyWindow", 1.3},
    {"  vs the same widgets built bare", "BM_WindowStartup", "BM_BareWidgetTree", 0.0},
    {"launch to first paint (fresh process)", "BM_LaunchWithWindow", "BM_LaunchWithEmptyWindow", 1.3},
}};

// Given first, so that the same flags on the command line win.
const std::array<const char*, 3> kDefaultFlags = {
    "--benchmark_repetitions=9",
    "--benchmark_enable_random_interleaving=true",
    "--benchmark_display_aggregates_only=true",
};

}  // namespace

int main(int argc, char* argv[])
{
    // Must precede the application object, which picks its platform when constructed. A value
    // already set wins, and start-up children inherit the result through the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Does not return for a child, which builds its own QApplication and must not meet the one
    // below.
    if (argc > 1 && std::string_view(argv[1]) == kStartUpChildFlag) runStartUpChild(argc, argv);
    QApplication app(argc, argv);

    std::vector<char*> args{argv[0]};
    for (const char* flag : kDefaultFlags) args.push_back(const_cast<char*>(flag));
    // QApplication has already taken the toolkit options it knows out of argv, so only the rest
    // are copied.
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = int(args.size());
    // Added after the count is taken: with no arguments given, count is 4 and the null is the
    // fifth element, as argv ends.
    args.push_back(nullptr);

    // Read before Initialize() takes the flags it knows out of args.
    bool console = true;
    std::unique_ptr<benchmark::BenchmarkReporter> display = displayReporter(std::span(args.data(), std::size_t(count)), console);
    if (!display) {
        std::cerr << "brimvale-bench: --benchmark_format takes console, json or csv\n";
        return 1;
    }
    benchmark::Initialize(&count, args.data());
    // Initialize() has lowered count to the program's name and what it did not recognise, so a
    // misspelt flag stops the run before a window opens.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    // Declared outside the try block so that it outlives the benchmarks, and after app so that it
    // is destroyed first.
    std::unique_ptr<BenchWindow> bench;
    try {
        bench = std::make_unique<BenchWindow>();
    } catch (const std::exception& error) {
        std::cerr << "brimvale-bench: " << error.what() << '\n';
        return 1;
    }
    CollectingReporter reporter(std::move(display));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A machine-readable report keeps standard output to itself.
    printSummary(console ? std::cout : std::cerr, reporter, kComparisons);
    benchmark::Shutdown();
    return 0;
}

// Start-up as the user waits for it: a fresh process that creates the
// application object and the window, against one that creates an empty main
// window of the same size. Only a fresh process pays the one-off costs, such
// as loading the font database.
#include "BenchWindow.h"
#include "ColdStart.h"

#include "frmMain.h"

#include <QApplication>
#include <QMainWindow>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

extern char** environ;

namespace {

void startUpProcess(const char* what)
{
    char self[] = "/proc/self/exe";
    std::string flag(kStartUpChildFlag);
    std::string kind(what);
    // The empty window takes the size the editor's window has here.
    const QSize size = BenchWindow::instance().window().size();
    std::string width = std::to_string(size.width());
    std::string height = std::to_string(size.height());
    char* const args[] = {self, flag.data(), kind.data(), width.data(), height.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, args, environ) != 0)
        throw std::runtime_error("cannot start a start-up child");
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("the start-up child for ") + what + " failed");
}

void BM_LaunchWithWindow(benchmark::State& state)
{
    for (auto _ : state) timeOneIteration(state, [] { startUpProcess("editor"); });
}

void BM_LaunchWithEmptyWindow(benchmark::State& state)
{
    for (auto _ : state) timeOneIteration(state, [] { startUpProcess("empty"); });
}

}  // namespace

void runStartUpChild(int argc, char* argv[])
{
    if (argc != 5) std::_Exit(2);
    const std::string_view what = argv[2];
    const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
    QApplication app(argc, argv);
    if (what == "editor") {
        frmMain window;
        std::_Exit(0);
    }
    if (what == "empty") {
        QMainWindow window;
        window.setFixedSize(size);
        std::_Exit(0);
    }
    std::_Exit(2);
}

// Each launch takes some tens of milliseconds; ten per repetition keep the
// whole run within a minute.
BENCHMARK(BM_LaunchWithWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchWithEmptyWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

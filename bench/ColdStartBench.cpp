// Start-up as the user waits for it: a fresh process from its start to the
// first paint of the shown window, against one that shows an empty main
// window of the same size with a menu bar and a line of text. Only a fresh
// process pays the one-off costs, such as loading the font database, and
// both windows draw text, so both pay that one.
#include "bench/BenchWindow.h"
#include "bench/ColdStart.h"

#include "ui/ControlTable.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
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
    char* const args[] = {self, flag.data(), kind.data(), nullptr};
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

namespace {

// The editor's window size by construction: a menu bar over a client area
// fixed to the editor's.
std::unique_ptr<QMainWindow> emptyShownWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->menuBar()->addMenu(QStringLiteral("&File"));
    auto* text = new QLabel(QStringLiteral("Brimvale Sprite Editor"), window.get());
    text->setFixedSize(ui::twipsToPixels(ui::kClientWidthTwips), ui::twipsToPixels(ui::kClientHeightTwips));
    window->setCentralWidget(text);
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}

// Lets the event loop run until the window's client area has been painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* client) { client->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

}  // namespace

void runStartUpChild(int argc, char* argv[])
{
    if (argc != 3) std::_Exit(2);
    const std::string_view what = argv[2];
    if (what != "editor" && what != "empty") std::_Exit(2);
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (what == "editor")
        window = std::make_unique<frmMain>();
    else
        window = emptyShownWindow();
    FirstPaint painted(window->centralWidget());
    window->show();
    for (int round = 0; round < 1000 && !painted.seen; ++round) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    std::_Exit(painted.seen ? 0 : 3);
}

// Each launch takes some tens of milliseconds; ten per repetition keep the
// whole run within a minute.
BENCHMARK(BM_LaunchWithWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchWithEmptyWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

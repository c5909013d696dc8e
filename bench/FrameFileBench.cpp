// One frame read or saved through the window's commands on a real ROM file,
// against the bare POSIX transfer of the same 64 bytes.
#include "bench/BenchWindow.h"

#include "bench/Floors.h"
#include "rom/Catalogue.h"
#include "ui/frmMain.h"
#include "ui/SpriteCanvas.h"

#include <QComboBox>

#include <array>

namespace {

// Loads alternate between the first two catalogue entries, so that every
// load shows a new base offset, as loading another sprite does.
int entryOf(std::size_t n) { return int(n % 2); }

std::int64_t offsetOf(std::size_t n) { return rom::catalogue()[std::size_t(entryOf(n))].baseOffset; }

void BM_FrameRead(benchmark::State& state)
{
    frmMain& window = BenchWindow::instance().window();
    std::size_t n = 0;
    for (auto _ : state) {
        window.cboSprite->setCurrentIndex(entryOf(n++));
        timeOneIteration(state, [&] { window.cmdLoad_Click(); });
    }
}

void BM_BareRead(benchmark::State& state)
{
    const std::string& path = BenchWindow::instance().romPath();
    std::array<std::uint8_t, modCore::kFrameBytes> bytes{};
    std::size_t n = 0;
    for (auto _ : state) {
        const std::int64_t offset = offsetOf(n++);
        timeOneIteration(state, [&] { readWithPosix(path, offset, bytes); });
        benchmark::DoNotOptimize(bytes);
    }
}

// The bare transfer followed by the drawing floor: everything a frame read
// has to do to show the frame, each part done the cheapest way, after the
// same change of selection, so that it starts from the same repainted window.
void BM_BareReadAndDraw(benchmark::State& state)
{
    frmMain& window = BenchWindow::instance().window();
    const std::string& path = BenchWindow::instance().romPath();
    std::array<std::uint8_t, modCore::kFrameBytes> bytes{};
    std::size_t n = 0;
    for (auto _ : state) {
        window.cboSprite->setCurrentIndex(entryOf(n));
        const std::int64_t offset = offsetOf(n++);
        timeOneIteration(state, [&] {
            readWithPosix(path, offset, bytes);
            window.core.Sprite = modCore::SpriteFrame::fromBytes(bytes);
            drawWithBitOperations(*window.picSprite, window.core.Sprite, window.core.Palette);
        });
    }
}

// Saves keep to one frame of one entry, as a user saving their work again
// does. Changing the selection would repaint the list between saves, and on
// a virtual disk the time a flush takes grows with the idle time before it,
// which the floors would not share.
frmMain& savingWindow()
{
    frmMain& window = BenchWindow::instance().window();
    window.cboSprite->setCurrentIndex(0);
    settleEvents();
    return window;
}

void BM_FrameSave(benchmark::State& state)
{
    frmMain& window = savingWindow();
    for (auto _ : state) timeOneIteration(state, [&] { window.cmdSave_Click(); });
}

void BM_BareWrite(benchmark::State& state)
{
    frmMain& window = savingWindow();
    const std::string& path = BenchWindow::instance().romPath();
    for (auto _ : state) {
        const auto bytes = window.core.Sprite.toBytes();
        timeOneIteration(state, [&] { writeWithPosix(path, offsetOf(0), bytes); });
    }
}

// The system calls the save makes, made bare: the size check and the read
// of the bytes being replaced come before the write.
void BM_BareCheckedWrite(benchmark::State& state)
{
    frmMain& window = savingWindow();
    const std::string& path = BenchWindow::instance().romPath();
    for (auto _ : state) {
        const auto bytes = window.core.Sprite.toBytes();
        timeOneIteration(state, [&] { checkedWriteWithPosix(path, offsetOf(0), bytes); });
    }
}

}  // namespace

BENCHMARK(BM_FrameRead)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRead)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReadAndDraw)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
// Each save waits for the storage device, whose latency varies from call to
// call; 500 per repetition keep the run short and the medians steady.
BENCHMARK(BM_FrameSave)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWrite)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCheckedWrite)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

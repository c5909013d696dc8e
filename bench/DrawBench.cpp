// Drawing a whole frame onto the window's canvas: the renderer, which reads
// every pixel through its bit text, against the same 256 fills and the one
// refresh with the pixels decoded by shifts and masks, and against the
// physical floor of the 16,384 pixels written straight into an image.
#include "bench/BenchWindow.h"

#include "bench/Floors.h"
#include "core/DrawSprite.h"
#include "ui/frmMain.h"
#include "ui/SpriteCanvas.h"

namespace {

void BM_DrawSprite(benchmark::State& state)
{
    frmMain& window = BenchWindow::instance().window();
    std::size_t n = 0;
    for (auto _ : state) {
        const modCore::SpriteFrame& frame = BenchWindow::instance().frame(n++);
        timeOneIteration(state, [&] { modCore::DrawSprite(*window.picSprite, frame, window.core.Palette); });
    }
}

void BM_DrawFloor(benchmark::State& state)
{
    frmMain& window = BenchWindow::instance().window();
    std::size_t n = 0;
    for (auto _ : state) {
        const modCore::SpriteFrame& frame = BenchWindow::instance().frame(n++);
        timeOneIteration(state, [&] { drawWithBitOperations(*window.picSprite, frame, window.core.Palette); });
    }
}

void BM_DrawPhysicalFloor(benchmark::State& state)
{
    frmMain& window = BenchWindow::instance().window();
    QImage image(ui::SpriteCanvas::kSize, ui::SpriteCanvas::kSize, QImage::Format_RGB32);
    std::size_t n = 0;
    for (auto _ : state) {
        const modCore::SpriteFrame& frame = BenchWindow::instance().frame(n++);
        timeOneIteration(state, [&] { drawStraightIntoImage(image, frame, window.core.Palette); });
    }
}

}  // namespace

BENCHMARK(BM_DrawSprite)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFloor)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPhysicalFloor)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

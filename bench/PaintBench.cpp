// One painted point as the user sees it, the repaint it causes included:
// through the handler, and as a real mouse press sent to the canvas, against
// the same cell fill and repaint done bare (the two plane bits set with
// masks, the cell filled in an image, its rectangle shown again by a plain
// widget in a window of the editor's size).
#include "bench/BenchWindow.h"

#include "bench/Floors.h"
#include "ui/frmMain.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Every cell of the canvas in turn, at a point inside it.
QPointF pointOf(std::size_t n)
{
    const std::size_t cell = n % 256;
    return QPointF(double(cell % 16 * 8 + 3), double(cell / 16 * 8 + 5));
}

frmMain& paintingWindow()
{
    frmMain& window = BenchWindow::instance().window();
    // Colour 3 changes both planes of every pixel it lands on.
    window.picPallette_MouseDown(3, 1, 0, 0.0f, 0.0f);
    return window;
}

void BM_PaintHandler(benchmark::State& state)
{
    frmMain& window = paintingWindow();
    std::size_t n = 0;
    for (auto _ : state) {
        const QPointF at = pointOf(n++);
        timeOneIteration(state, [&] {
            window.picSprite_MouseDown(1, 0, float(at.x()), float(at.y()));
            settleEvents();
        });
    }
}

void BM_PaintMousePress(benchmark::State& state)
{
    frmMain& window = paintingWindow();
    std::size_t n = 0;
    for (auto _ : state) {
        const QPointF at = pointOf(n++);
        QMouseEvent press(QEvent::MouseButtonPress, at, window.picSprite->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        timeOneIteration(state, [&] {
            QApplication::sendEvent(window.picSprite, &press);
            settleEvents();
        });
    }
}

void BM_PaintFloor(benchmark::State& state)
{
    frmMain& window = paintingWindow();
    BareCanvasWindow bare(window);
    modCore::SpriteFrame frame{};
    const modCore::Colour colour = window.picPallette[3]->backColor();
    std::size_t n = 0;
    for (auto _ : state) {
        const QPointF at = pointOf(n++);
        timeOneIteration(state, [&] {
            bare.paint(frame, float(at.x()), float(at.y()), 3, colour);
            settleEvents();
        });
    }
}

}  // namespace

BENCHMARK(BM_PaintHandler)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMousePress)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFloor)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

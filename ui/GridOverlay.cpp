/*
 * Owns the line objects and paints the visible ones within the area being repainted.
 * LineControl::setVisible asks for an update of its line's rectangle, which leads back to
 * paintEvent.
 */
#include "ui/GridOverlay.h"

#include "ui/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

GridOverlay::GridOverlay(QWidget* canvas) : QWidget(canvas)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(canvas->rect());
    for (int i = 0; i < kGridLineCount; ++i)
        lines_[std::size_t(i)] = std::make_unique<LineControl>(*this, i, gridLines()[std::size_t(i)]);
}

GridOverlay::~GridOverlay() = default;

void GridOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The two red tile dividers lie whole over the white lines they cross.
    for (const bool red : {false, true})
        for (const auto& line : lines_) {
            // The first pass skips red lines and the second draws only those, so the pixel at (64,
            // 8) ends up red.
            if (line->isHidden() || (line->borderColor() == kGridRed) != red) continue;
            const QRect place = line->geometry() & dirty;
            if (!place.isEmpty()) painter.fillRect(place, toQColor(line->borderColor()));
        }
}

}  // namespace ui

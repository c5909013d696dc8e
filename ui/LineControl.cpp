/*
 * Derives a line's rectangle from its grid entry and has the overlay repaint just that strip when
 * visibility changes.
 */
#include "ui/LineControl.h"

#include "ui/GridOverlay.h"
#include "ui/SpriteCanvas.h"

namespace ui {

LineControl::LineControl(GridOverlay& overlay, int index, const GridLine& line)
    : overlay_(overlay), index_(index), line_(line)
{
}

QRect LineControl::geometry() const
{
    constexpr int length = SpriteCanvas::kSize;
    return line_.vertical ? QRect(line_.position, 0, 1, length) : QRect(0, line_.position, length, 1);
}

void LineControl::setVisible(bool visible)
{
    // Setting the same state again causes no repaint.
    if (visible == visible_) return;
    visible_ = visible;
    overlay_.update(geometry());
}

}  // namespace ui

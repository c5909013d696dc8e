#pragma once

#include "core/SpritePalette.h"
#include "ui/GridLines.h"

#include <QRect>

namespace ui {

class GridOverlay;

// One element of the lnGrid control array: a one-pixel line across the
// canvas with its element index, place, colour and visible flag. It is not a
// widget of its own; the canvas's grid overlay draws every visible line.
class LineControl {
public:
    LineControl(GridOverlay& overlay, int index, const GridLine& line);
    LineControl(const LineControl&) = delete;
    LineControl& operator=(const LineControl&) = delete;

    int index() const { return index_; }
    bool vertical() const { return line_.vertical; }
    // The canvas pixels the line covers: a column or a row of 128.
    QRect geometry() const;
    modCore::Colour borderColor() const { return line_.colour; }

    bool isVisible() const { return visible_; }
    bool isHidden() const { return !visible_; }
    void setVisible(bool visible);

    // The widget that draws the line, lying over the canvas.
    GridOverlay& overlay() const { return overlay_; }

private:
    GridOverlay& overlay_;
    int index_;
    GridLine line_;
    bool visible_ = true;
};

}  // namespace ui

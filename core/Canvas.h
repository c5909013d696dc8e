#pragma once

#include "core/SpritePalette.h"

namespace modCore {

// Canvas cells are 8x8 pixels: one frame pixel drawn eight times enlarged.
constexpr int kCellSize = 8;

// What the renderer and painting need of a drawing surface whose unit is
// the screen pixel. What is drawn persists until drawn over.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Fills the 8x8 box whose top-left corner is (x, y), border and interior
    // in one colour.
    virtual void fillBox(float x, float y, Colour colour) = 0;
    // Shows the canvas's current image on the screen.
    virtual void refresh() = 0;
};

}  // namespace modCore

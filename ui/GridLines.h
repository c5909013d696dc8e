#pragma once

#include "core/SpritePalette.h"

#include <array>

namespace ui {

// The 30 grid lines over the canvas, one on every cell border at multiples
// of 8 pixels from 8 to 120. The two at 64 split the frame into its tiles.
struct GridLine {
    bool vertical;
    int position;  // canvas pixels
    modCore::Colour colour;
};

constexpr int kGridLineCount = 30;
constexpr modCore::Colour kGridWhite = 0x00FFFFFF;
constexpr modCore::Colour kGridRed = 0x000000FF;

// Indexed by the element index of lnGrid.
const std::array<GridLine, kGridLineCount>& gridLines();

}  // namespace ui

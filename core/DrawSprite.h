#pragma once

#include "core/Canvas.h"
#include "core/SpriteFrame.h"
#include "core/SpritePalette.h"

namespace modCore {

// Paints the whole frame as 256 cells of 8x8 pixels, tile by tile, row by
// row, column by column, then refreshes the canvas once.
void DrawSprite(Canvas& canvas, const SpriteFrame& frame, const SpritePalette& palette);

}  // namespace modCore

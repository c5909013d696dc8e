#pragma once

#include "core/SpriteFrame.h"
#include "core/SpritePalette.h"

#include <cstdint>

namespace modCore {

// The state the whole editor shares: the frame being edited, the display
// palette in its two forms and the selected drawing colour. The window owns
// exactly one for its whole life; it starts zeroed.
struct ModCore {
    SpriteFrame Sprite{};
    SpritePalette Palette{};
    RGBPalette PaletteRGB{};
    std::uint8_t CurColor = 0;
};

}  // namespace modCore

#pragma once

#include "core/SpriteFrame.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace exchange {

// Catalogue sprites in a ROM image read whole, for the commands that work on
// many sprites at once.

// Empty when every given sprite's six frames lie inside the image, else the
// problem with the first that does not, as the one-sprite commands word it.
std::string spritesOutside(const std::string& romPath, std::span<const std::uint8_t> image,
                           std::span<const int> sprites);

// The six frames of a sprite that lies inside the image.
std::vector<modCore::SpriteFrame> spriteFramesOf(std::span<const std::uint8_t> image, int sprite);

}  // namespace exchange

#pragma once

#include "SpriteFrame.h"

#include <QImage>

#include <span>
#include <string>
#include <vector>

namespace cli {

constexpr int kFrameSide = 16;

// The frames stacked top to bottom in one 16 x 16n image with an 8-bit
// palette of exactly the four default display colours; each pixel's value
// is its colour index.
QImage framesToImage(std::span<const modCore::SpriteFrame> frames);

// The frames of an image 16 wide and 16n high, or, in refusal, why its
// pixels cannot be taken and which pixel comes first in reading order.
struct ImageFrames {
    std::vector<modCore::SpriteFrame> frames;
    std::string refusal;
};

// palettePng: the image was stored with a palette, as opposed to grey or
// true-colour pixels; its palette indices are used when it has at most four
// entries. Every other image goes by each pixel's colour (colourIndexOf).
ImageFrames framesFromImage(const QImage& image, bool palettePng);

}  // namespace cli

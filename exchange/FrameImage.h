#pragma once

#include "core/SpriteFrame.h"
#include "exchange/DisplayColours.h"
#include "formats/image/Image.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace exchange {

constexpr int kFrameSide = 16;

// The frames stacked top to bottom in one 16 x 16n image with an 8-bit
// palette of exactly the rule's four colours (the default display colours
// unless a palette is given); each pixel's value is its colour index.
formats::image::Image framesToImage(std::span<const modCore::SpriteFrame> frames, const ColourRule& rule = {});

// Why an image of width x height cannot be written into the frames asked
// for (one frame with --frame K, else all six), naming it as name; empty when
// it has their size.
std::string imageSizeProblem(const std::string& name, int width, int height, std::optional<int> frame);

// The frames of an image 16 wide and 16n high, or, in refusal, why its
// pixels cannot be taken and which pixel comes first in reading order.
struct [[nodiscard]] ImageFrames {
    std::vector<modCore::SpriteFrame> frames;
    std::string refusal;
};

// An image is read as it looks: each pixel by its colour (the rule's
// indexOf), whatever the order of a palette and whatever entries it holds
// unused. Without a palette of the rule's, a palette image whose pixels use
// a colour the rule does not know is read by its palette indices, 0 to 3
// being the colour index; with one, such a pixel is refused, since the user
// named the colours the image is painted in. A palette index beyond the
// palette is refused wherever it stands.
ImageFrames framesFromImage(const formats::image::Image& image, const ColourRule& rule = {});

}  // namespace exchange

#pragma once

#include "formats/image/Image.h"

#include <vector>

namespace formatstest {

// Four sprite colours and a fifth, the palette of the animation tests' frames.
extern const std::vector<formats::Argb> kAnimationPalette;

// A palette image of the given size whose indices come from the seed, so
// that no two frames of a test are alike.
formats::image::Image animationFrame(int seed, int width = 16, int height = 16,
                              std::vector<formats::Argb> palette = kAnimationPalette);

}  // namespace formatstest

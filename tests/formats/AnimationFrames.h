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

// The image with each pixel of the rectangle (x, y, width, height) changed:
// to value, or with no value to the next of the first four indices.
formats::image::Image withBlock(formats::image::Image image, int x, int y, int width, int height, int value = -1);

// The indices of an image as ints, with -1 for those of seeThrough.
std::vector<int> shownPixels(const formats::image::Image& image, int seeThrough = -1);

}  // namespace formatstest

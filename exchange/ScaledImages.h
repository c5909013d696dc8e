#pragma once

#include "exchange/FrameImage.h"
#include "formats/image/Image.h"

#include <optional>
#include <string>

namespace exchange {

// Images written enlarged and read back at any whole factor.

// Why an image of width x height is not the frames asked for (one with
// --frame K, else all six) at any factor from 1 to 16, naming it as name;
// empty when it is.
std::string scaledSizeProblem(const std::string& name, int width, int height, std::optional<int> frame);

// The frames of an image that is 16 x 16n at some whole factor, read as
// framesFromImage reads an image at 1x, after every block of the factor is
// found to be one value; the first that is not is refused with its place.
ImageFrames framesFromScaledImage(const formats::image::Image& image, const ColourRule& rule);

}  // namespace exchange

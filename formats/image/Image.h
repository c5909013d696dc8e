#pragma once

#include "formats/Colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats::image {

// An image as its file holds it, in plain types. A palette image keeps its
// palette (each entry with its alpha, from PNG's transparency chunk or GIF's
// transparent index) and each pixel's raw index, one byte as in the file
// (which may lie beyond the palette in a damaged file); any other image has
// each pixel as a colour.
struct Image {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<Argb> palette;  // palette images only
    std::vector<std::uint8_t> indices;  // palette images only: one per pixel, row by row
    std::vector<Argb> colours;  // other images: one per pixel, row by row
    // For the frames of a file that holds frames of its own (an animation),
    // stacked top to bottom, the height of one, so that a place in the image
    // is told as a frame and a place in that frame; 0 for any other image.
    int frameHeight = 0;

    int indexAt(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
    Argb colourAt(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

}  // namespace formats::image

#pragma once

#include "formats/image/Image.h"
#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// The colours of an image as a palette: a palette image's palette in order,
// each entry with its alpha; any other image's first four distinct opaque
// colours in reading order, row by row.
PaletteRead coloursOfImage(const formats::image::Image& image);

// A PNG image as a palette file: its colours as coloursOfImage gives them.
extern const PaletteFormat kPngColoursPalette;

}  // namespace formats::palette

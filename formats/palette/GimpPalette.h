#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// GIMP's palette (.gpl): the line "GIMP Palette", Name: and Columns: lines,
// comments from "#", and one colour a line, red, green, blue from 0 to 255
// and an optional name.
extern const PaletteFormat kGimpPalette;

}  // namespace formats::palette

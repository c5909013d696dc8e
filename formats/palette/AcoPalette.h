#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// Adobe Color Swatch (.aco): a version 1 block of colours, often followed by
// a version 2 block of the same colours with UTF-16 names. Only RGB entries
// are read.
extern const PaletteFormat kAcoPalette;

}  // namespace formats::palette

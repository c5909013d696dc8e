#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// Adobe Color Table (.act): 256 RGB triples, 768 bytes, optionally followed
// by a big-endian colour count and transparent index, 772 bytes.
extern const PaletteFormat kActPalette;

}  // namespace formats::palette

#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// A Game Boy Color palette memory dump (.gbcpal, .bin): two bytes a colour,
// little-endian, five bits a channel.
extern const PaletteFormat kGbcPalette;

}  // namespace formats::palette

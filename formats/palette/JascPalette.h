#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// The JASC-PAL format (.pal): "JASC-PAL", the version "0100", the number of
// colours, then exactly that many lines of red, green and blue. Read only.
extern const PaletteFormat kJascPalette;

}  // namespace formats::palette

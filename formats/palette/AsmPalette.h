#pragma once

#include "formats/palette/PaletteFormat.h"

namespace formats::palette {

// The palettes of the Game Boy disassembly projects (.asm, .inc, and a .pal
// whose content shows it is one): lines "RGB r, g, b" of five-bit values, or
// several colours on one line, "RGB 31,31,31, 0,0,0"; comments after ";".
extern const PaletteFormat kAsmPalette;

}  // namespace formats::palette

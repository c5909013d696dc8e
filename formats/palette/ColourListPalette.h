#pragma once

#include "formats/palette/PaletteFormat.h"

#include <string_view>

namespace formats::palette {

// A list of #RRGGBB colours separated by commas or new lines: the format of
// any text that no other row recognises, so it is the table's last.
extern const PaletteFormat kColourListPalette;

// The same list read from a text that is not a file, such as a command-line
// argument: each colour is known by its place, "item 2", not its line.
PaletteRead readColourItems(std::string_view list);

}  // namespace formats::palette

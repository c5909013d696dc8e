#pragma once

#include "PaletteFormat.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats::palette {

// Every palette file format, in the order a file is recognised by its
// content; the list of #RRGGBB colours, which takes any text, is last.
[[nodiscard]] const std::vector<const PaletteFormat*>& paletteFormats();

// The format of a file: the one its name's extension names (compared
// without regard to case), else the first whose recogniser takes its bytes,
// else the list of colours.
[[nodiscard]] const PaletteFormat& paletteFormatFor(std::string_view fileName, std::span<const std::uint8_t> bytes);

// The format that writes a file of that name: the one its extension names,
// when it has a writer; nullptr for an extension no format names, and for a
// format that is read only.
[[nodiscard]] const PaletteFormat* paletteWriterFor(std::string_view fileName);

// Whether some format's extension ends the name, writer or not.
[[nodiscard]] bool namesPaletteFormat(std::string_view fileName);

// The format that has a writer and the extension "name" or ".name" (either
// case: "gpl", ".ACT"); nullptr for any other.
[[nodiscard]] const PaletteFormat* paletteWriterNamed(std::string_view name);

// The formats that have a writer as help lists them, a line each: the
// extensions as --format takes them (without the dot), then the name.
[[nodiscard]] std::string paletteWritersHelp();

// The formats as help lists them, a row each: name and example, then the
// description wrapped and indented under it; last, the rule that a file's
// extension or else its content picks its format.
[[nodiscard]] std::string paletteFormatsHelp();

}  // namespace formats::palette

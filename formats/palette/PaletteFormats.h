#pragma once

#include "formats/palette/PaletteFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats::palette {

// Every palette file format, in the order a file is recognised by its
// content; the list of #RRGGBB colours, which takes any text, is last.
[[nodiscard]] const std::vector<const PaletteFormat*>& paletteFormats();

// The format of a file: the one its name's extension names (compared
// without regard to case), and of several that list it the first whose
// recogniser takes the bytes, else the first of them; for a name of no
// format's extension, the first row recognised by content whose recogniser
// takes the bytes, else the list of colours.
[[nodiscard]] const PaletteFormat& paletteFormatFor(std::string_view fileName, std::span<const std::uint8_t> bytes);

// The format that writes a file of that name: the first writer whose
// extension ends it; nullptr when no writer's does.
[[nodiscard]] const PaletteFormat* paletteWriterFor(std::string_view fileName);

// Whether some format's extension ends the name, writer or not.
[[nodiscard]] bool namesPaletteFormat(std::string_view fileName);

// The format a name given by the user means, in either case and with or
// without a dot: the row whose formatName it is ("gbcpal"), else the first
// row with that extension ("bin", ".ACT"); nullptr for any other name.
[[nodiscard]] const PaletteFormat* paletteFormatNamed(std::string_view name);

// The same, for a format that is written; nullptr for one that is read only.
[[nodiscard]] const PaletteFormat* paletteWriterNamed(std::string_view name);

// A file named with its format, "gbcpal:dump": the format and the file's
// name after the first colon. Nothing when what comes before the first
// colon names no format ("./gbcpal:x" is the file "./gbcpal:x") or nothing
// comes after it. The name is a view into source.
struct NamedPaletteFile {
    const PaletteFormat* format = nullptr;
    std::string_view fileName;
};
[[nodiscard]] std::optional<NamedPaletteFile> namedPaletteFile(std::string_view source);

// The names --format takes, "gpl, pal, act, ...": every writer's names.
[[nodiscard]] std::string paletteWriterNames();

// The formats that have a writer as help lists them, a line each: the
// extensions as --format takes them (without the dot), then the name.
[[nodiscard]] std::string paletteWritersHelp();

// The formats as help lists them, a row each: name and example, then the
// description wrapped and indented under it; last, the rule that a file's
// extension or else its content picks its format, and NAME:FILE names it.
[[nodiscard]] std::string paletteFormatsHelp();

}  // namespace formats::palette

#pragma once

#include "exchange/DisplayColours.h"
#include "formats/palette/PaletteFormat.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace exchange {

// A Game Boy Color palette is four colours of two bytes each.
constexpr int kRomPaletteBytes = 8;

// The four colours a palette source (a --palette SOURCE) gave, with where
// each came from, or, in problem, why the source gives none: one sentence
// that names the file and, for a palette file, the line. What a palette
// file's format reads of it is formats::palette::PaletteRead.
struct [[nodiscard]] SourcePalette {
    FourColours colours{};
    std::string name;                    // the source as messages name it
    std::array<std::string, 4> origins;  // "line 5", "item 2", "byte 16"
    std::array<std::uint16_t, 4> romWords{};  // from the ROM: each colour's two bytes, bit 15 included
    std::string problem;
};

// The colours of a palette file in the format of formats/palette's table
// that its name or, failing that, its content gives. More than four colours
// give the first four; the whole file is checked all the same, so that a
// damaged file is never half taken.
SourcePalette paletteFromFile(std::span<const std::uint8_t> bytes, const std::string& fileName);

// The same for a file's text.
SourcePalette paletteFromText(std::string_view text, const std::string& fileName);

// The largest byte offset OFFSET and rom:OFFSET take; the ROM's own size
// then says whether the colours are there.
constexpr std::int64_t kLastOffset = std::numeric_limits<std::int64_t>::max();

// A byte offset from 0 to kLastOffset, written as every number is
// (modCore::wholeNumberValue).
std::optional<std::int64_t> offsetFromText(std::string_view text);

// The prefix of a SOURCE that names a palette of the ROM, "rom:OFFSET".
constexpr std::string_view kRomPrefix = "rom:";

// Why SOURCE, a rom:OFFSET, is no palette before anything is read: its
// offset is no byte offset (offsetFromText). Empty for any other source.
// The sentence names the source as the --palette option gives it.
std::string romOffsetProblem(std::string_view source);

// The four colours of the palette at a byte offset of the ROM, read only.
SourcePalette paletteFromRom(const std::string& romPath, std::int64_t offset);

// The palette a SOURCE names: a palette file, NAME:FILE, a file read as
// the palette format NAME names whatever its name, four #RRGGBB colours
// given in the argument itself (it begins with "#"), or rom:OFFSET, read
// from the ROM at romPath.
SourcePalette readPaletteSource(const std::string& source, const std::string& romPath);

// The SOURCE that reads back a file of that format written at path: the
// path itself when --palette would take it for a file of the format, else
// the format's name before it, "gbcpal:dump".
std::string paletteSpelling(const formats::palette::PaletteFormat& format, const std::string& path,
                            std::span<const std::uint8_t> bytes);

// Why the palette cannot be used to read images: two of its colours are the
// same. Empty when all four differ.
std::string duplicateProblem(const SourcePalette& palette);

}  // namespace exchange

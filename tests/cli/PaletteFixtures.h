#pragma once

#include "tests/cli/CliTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

// What the tests of the palette command and of palettes in export and import
// share: a ROM with two palettes in it, and the colours of a PNG's palette.
namespace clitest {

// The ROM's palette at kPaletteOffset, worked out by hand:
//   0xFFFF -> #FFFFFF (bit 15 set), 0x001F -> #FF0000,
//   0xFA01 -> red 1, green 16, blue 30 with bit 15 set -> #0884F7, 0x7C00 -> #0000FF.
inline constexpr std::size_t kPaletteOffset = 0x100;
inline const Bytes kPaletteBytes = {0xFF, 0xFF, 0x1F, 0x00, 0x01, 0xFA, 0x00, 0x7C};
inline const std::vector<Argb> kRomColours = {argb(0xFF, 0xFF, 0xFF), argb(0xFF, 0x00, 0x00), argb(0x08, 0x84, 0xF7),
                                 argb(0x00, 0x00, 0xFF)};
// At kRepeatOffset, 0x7FFF and 0xFFFF: the same white once bit 15 is left out.
inline constexpr std::size_t kRepeatOffset = 0x200;
inline const Bytes kRepeatBytes = {0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x1F, 0x00};

inline Bytes romWithPalette(std::uint8_t seed)
{
    Bytes rom = patternBytes(kFullRomSize, seed);
    std::copy(kPaletteBytes.begin(), kPaletteBytes.end(), rom.begin() + kPaletteOffset);
    std::copy(kRepeatBytes.begin(), kRepeatBytes.end(), rom.begin() + kRepeatOffset);
    return rom;
}

// The PLTE chunk's colours.
inline std::vector<Argb> pngPalette(const std::string& path)
{
    std::vector<Argb> colours;
    for (const PngChunk& chunk : pngChunks(readFile(path))) {
        if (chunk.type == "PLTE") {
            for (std::size_t at = 0; at + 2 < chunk.data.size(); at += 3) {
                colours.push_back(argb(chunk.data[at], chunk.data[at + 1], chunk.data[at + 2]));
            }
        }
    }
    return colours;
}

}  // namespace clitest

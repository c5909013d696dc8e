#pragma once

#include <array>
#include <cstdint>

namespace modCore {

// A display colour as 0x00BBGGRR: red in the lowest byte.
using Colour = std::uint32_t;

// Entry k is the colour in which pixels of colour index k are drawn.
using SpritePalette = std::array<Colour, 4>;

struct RGBTriple {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    friend bool operator==(const RGBTriple&, const RGBTriple&) = default;
};

// The palette editor's copy of the four display colours.
using RGBPalette = std::array<RGBTriple, 4>;

constexpr Colour colourFromRGB(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red + 256u * green + 65536u * blue;
}

// The same colour as an opaque 0xAARRGGBB value, the order of Qt's QRgb and
// of most image code; the one conversion between the two layouts.
constexpr std::uint32_t opaqueArgb(Colour colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

constexpr SpritePalette kDefaultPalette = {0xFFFFFFu, 0x80C0FFu, 0x0000FFu, 0x000000u};
constexpr RGBPalette kDefaultPaletteRGB = {
    RGBTriple{255, 255, 255}, RGBTriple{255, 192, 128}, RGBTriple{255, 0, 0}, RGBTriple{0, 0, 0}};

}  // namespace modCore

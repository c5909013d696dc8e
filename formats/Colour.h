#pragma once

#include <cstdint>

namespace formats {

// A colour as 0xAARRGGBB, the layout of PNG and GIF palettes once read, and
// of the core's opaqueArgb; alpha 255 is opaque, 0 fully transparent.
using Argb = std::uint32_t;

constexpr Argb argb(int red, int green, int blue, int alpha = 255)
{
    return static_cast<Argb>(alpha) << 24 | static_cast<Argb>(red) << 16 | static_cast<Argb>(green) << 8 |
           static_cast<Argb>(blue);
}
constexpr int alphaOf(Argb colour) { return static_cast<int>(colour >> 24); }
constexpr int redOf(Argb colour) { return static_cast<int>((colour >> 16) & 0xFFu); }
constexpr int greenOf(Argb colour) { return static_cast<int>((colour >> 8) & 0xFFu); }
constexpr int blueOf(Argb colour) { return static_cast<int>(colour & 0xFFu); }

// The colour of a Game Boy Color palette entry: two bytes, little-endian,
// red in bits 0 to 4, green in 5 to 9, blue in 10 to 14, bit 15 unused;
// each five-bit value c becomes c * 8 + c / 4, so that 31 is 255.
constexpr Argb gameBoyColour(std::uint8_t low, std::uint8_t high)
{
    const unsigned word = static_cast<unsigned>(low) | static_cast<unsigned>(high) << 8;
    const auto expanded = [word](int shift) {
        const unsigned c = (word >> shift) & 0x1Fu;
        return static_cast<int>(c * 8 + c / 4);
    };
    return argb(expanded(0), expanded(5), expanded(10));
}

}  // namespace formats

#pragma once

#include "formats/Colour.h"
#include "formats/palette/PaletteFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What the palette formats of bytes and of five-bit values share: places as
// messages name them, big-endian numbers, and the five-bit colour rounding.
namespace formats::palette::bytes {

// "byte 772": a place in a file, counted from 0 as offsets are.
std::string byteName(std::size_t offset);

// A refusal at a place, with no colour.
PaletteRead refusal(std::string where, std::string why);

// "1 colour", "4 colours".
std::string colourCount(std::size_t count);

// A part of a text as a message quotes it: a long one is cut, so that a
// damaged file cannot flood the terminal.
std::string quotedPart(std::string_view text);

constexpr unsigned bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<unsigned>(bytes[at]) << 8 | bytes[at + 1];
}

constexpr void putBigEndian16(std::uint8_t* out, unsigned value)
{
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
}

// An 8-bit channel as the nearest five-bit value: c * 31 / 255, rounded half
// up. Each five-bit value, widened as gameBoyColour widens it, comes back to
// itself.
constexpr int fiveBits(int channel)
{
    return (channel * 31 + 127) / 255;
}

// A colour of three five-bit values, widened as the Game Boy Color shows it.
constexpr Argb fiveBitColour(int red, int green, int blue)
{
    const unsigned word = static_cast<unsigned>(red) | static_cast<unsigned>(green) << 5 |
                          static_cast<unsigned>(blue) << 10;
    return gameBoyColour(static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8));
}

// The two little-endian bytes of a Game Boy Color colour nearest to a colour;
// bit 15 is 0.
constexpr unsigned gameBoyWord(Argb colour)
{
    return static_cast<unsigned>(fiveBits(redOf(colour))) | static_cast<unsigned>(fiveBits(greenOf(colour))) << 5 |
           static_cast<unsigned>(fiveBits(blueOf(colour))) << 10;
}

}  // namespace formats::palette::bytes

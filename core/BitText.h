#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modCore {

// Tile bytes are edited as texts of "0" and "1", most significant bit first.

// Eight characters, character k (1-based) is bit 8-k of the value.
std::string ByteToBin(std::uint8_t value);

// Pads a short text with leading "0" to eight characters, then sums the
// weights 128..1 of the first eight characters that are "1"; any other
// character counts as 0 and characters after the eighth are ignored.
std::uint8_t BinToByte(std::string_view bits);

// First p-1 characters, the replacement, then the last (length - p)
// characters only while p < 8. Written for eight-character texts.
std::string ReplaceChar(std::string_view text, std::string_view replacement, std::uint8_t position);

// Leading "0" up to width 2, 4 or 6 for a text of 1..width-1 characters;
// every other text or width comes back unchanged.
std::string PadHex(std::string_view hex, std::uint8_t width);

}  // namespace modCore

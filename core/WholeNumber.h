#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace modCore {

// The one reading of a whole number that the tool takes from its user, in
// every argument and option: decimal digits, leading zeros allowed and never
// read as octal ("010" is ten), or "0x" or "0X" and hexadecimal digits in
// either case ("0x1F2A0"). No sign, no blank, no fraction or exponent, and
// not an empty text or "0x" alone; nothing for those and for a value beyond
// 64 bits. This is not the editor's leadingNumber, which reads a text's
// leading number by its own older rules.
std::optional<std::uint64_t> wholeNumberValue(std::string_view text);

// The value of a text of digits of the base (10 or 16, either case), and
// nothing else; nothing for an empty text and for a value beyond 64 bits.
// The numbers of the palette files are read with it.
std::optional<std::uint64_t> digitsValue(std::string_view digits, int base);

}  // namespace modCore

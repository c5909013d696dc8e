#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modCore {

// The editor's own reading of the number a text box holds, by its older
// rules: not the tool's reading of a number a user gives, which is
// wholeNumberValue (WholeNumber.h) and takes a whole text or nothing.
//
// The leading decimal number of a text. Blanks (space, tab) anywhere are
// skipped; then an optional sign, digits, an optional ".", a fraction and an
// optional exponent (e or E, optional sign, digits) are read, stopping at the
// first character that cannot continue the number. No number gives 0.
// A value too large for a double comes back as +/- infinity.
double leadingNumber(std::string_view text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// roundHalfEven, then clamped to [low, high]; infinities clamp too.
std::int64_t roundClamped(double value, std::int64_t low, std::int64_t high);

// Plain decimal: digits only, a "-" for negatives, no blanks or leading zeros.
std::string decimalText(std::int64_t value);

// Upper-case hexadecimal without leading zeros ("0" for 0).
std::string hexText(std::uint32_t value);

// Upper-case hexadecimal of at least digits digits, zeros in front: the one
// way messages and listings show a hexadecimal value ("#" + hexDigits(rgb, 6)).
std::string hexDigits(std::uint64_t value, int digits);

// "0x" and hexDigits: "0x014D", "0x1F2A0".
std::string hexNumber(std::uint64_t value, int digits);

}  // namespace modCore

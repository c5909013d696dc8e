#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A whole number in lowest..highest (both 0 or more) as every argument and
// option of the tool writes it (modCore::wholeNumberValue: decimal digits,
// leading zeros allowed, or 0x and hexadecimal digits); nothing for any
// other text.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest);

// The refusal of a number argument, naming it and the text given:
// "--scale must be a whole number from 1 to 16, not "0"", with what in place
// of "a whole number" ("a frame number").
std::string numberProblem(std::string_view name, std::string_view text, std::int64_t lowest, std::int64_t highest,
                          std::string_view what = "a whole number");

// The one paragraph of the tool's help on how numbers are written.
std::string numbersHelp();

}  // namespace cli

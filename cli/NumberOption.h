#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A whole number in lowest..highest written as plain decimal digits, so that
// "+3", " 3", "3.0" and "0x3" are refused rather than read as something the
// user may not have meant; nothing for any other text.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest);

// "--scale must be a whole number from 1 to 16, not "0"".
std::string numberProblem(std::string_view option, std::string_view text, int lowest, int highest);

}  // namespace cli

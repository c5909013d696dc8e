/*
 * Parses the whole numbers that options take and words the refusal of anything else.
 */
#include "NumberOption.h"

#include "Quoted.h"

#include <algorithm>
#include <charconv>

namespace cli {

std::optional<int> wholeNumber(std::string_view text, int lowest, int highest)
{
    // from_chars alone would accept a minus sign and stop quietly at the first other character.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too many for an int, such as 99999999999, give an error here and are refused like a
    // number out of range.
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::string numberProblem(std::string_view option, std::string_view text, int lowest, int highest)
{
    return std::string(option) + " must be a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not " + modCore::quoted(text);
}

}  // namespace cli

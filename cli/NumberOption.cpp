/*
 * Reads the whole numbers of the command line, words their refusal and explains their notation;
 * numberProblem should be given the same bounds as the wholeNumber call that failed.
 */
#include "cli/NumberOption.h"

#include "core/Quoted.h"
#include "core/WholeNumber.h"

namespace cli {

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest)
{
    const std::optional<std::uint64_t> value = modCore::wholeNumberValue(text);
    // Compared as unsigned before the cast, so a value past the signed range is refused and does
    // not turn negative. This relies on highest being 0 or more: -1 would become the largest
    // unsigned number and let everything through.
    if (!value || *value > static_cast<std::uint64_t>(highest)) {
        return std::nullopt;
    }
    const auto number = static_cast<std::int64_t>(*value);
    if (number < lowest) {
        return std::nullopt;
    }
    return number;
}

std::string numberProblem(std::string_view name, std::string_view text, std::int64_t lowest, std::int64_t highest,
                          std::string_view what)
{
    return std::string(name) + " must be " + std::string(what) + " from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not " + modCore::quoted(text);
}

std::string numbersHelp()
{
    return "Numbers (SPRITE, OFFSET, K and every number an option takes) are whole\n"
           "numbers in decimal, leading zeros allowed and never read as octal (010 is\n"
           "ten), or after 0x or 0X in hexadecimal (0x1F2A0); no sign, blank or other\n"
           "character may stand with them.\n";
}

}  // namespace cli

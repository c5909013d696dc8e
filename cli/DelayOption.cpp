/*
 * Reads --delay in two stages: the number itself with the command line, then the format's own
 * limits once the format is known.
 */
#include "cli/DelayOption.h"

#include "cli/NumberOption.h"

#include <climits>

namespace cli {

std::string delayCheck(std::string_view value)
{
    return wholeNumber(value, 0, INT_MAX) ? std::string()
                                          : numberProblem(kDelayOption.name, value, 0, INT_MAX, "a whole number of milliseconds");
}

int delayOf(const Invocation& invocation)
{
    // Without --delay the empty text is no number, so the default of 150 applies. The cast fits
    // because the range ends at INT_MAX.
    return static_cast<int>(
        wholeNumber(invocation.value(kDelayOption.name).value_or(""), 0, INT_MAX).value_or(kDefaultDelayMs));
}

std::string delayProblem(const Invocation& invocation, formats::Refusal (*delayRefusal)(int ms),
                         std::string_view formatName)
{
    const std::optional<std::string> given = invocation.value(kDelayOption.name);
    const int delay = delayOf(invocation);
    if (delayRefusal == nullptr) {
        return given ? "--delay " + std::to_string(delay) + ": a " + std::string(formatName) +
                           " image keeps no delay; only a file that holds frames does. Nothing was written."
                     : std::string();
    }
    // The default is checked as well, so a format that refuses 150 ms gives a problem even when no
    // --delay was typed.
    const formats::Refusal refusal = delayRefusal(delay);
    return refusal ? "--delay " + std::to_string(delay) + ": " + refusal.text() + ". Nothing was written." : std::string();
}

}  // namespace cli

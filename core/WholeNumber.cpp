#include "core/WholeNumber.h"

#include <charconv>
#include <system_error>

namespace modCore {

std::optional<std::uint64_t> digitsValue(std::string_view digits, int base)
{
    // from_chars takes no sign, blank or prefix for an unsigned value, and
    // stops at the first character that is not a digit of the base.
    std::uint64_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    if (digits.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> wholeNumberValue(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return digitsValue(text.substr(2), 16);
    }
    return digitsValue(text, 10);
}

}  // namespace modCore

#pragma once

#include <string>
#include <string_view>

namespace modCore {

// A file name or argument as every message shows it: between double quotes,
// byte for byte as the user gave it.
inline std::string quoted(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

}  // namespace modCore

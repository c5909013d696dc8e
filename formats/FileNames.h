#pragma once

#include <string_view>

namespace formats {

// Whether a file's name ends in an extension ("png" or ".png", lower case),
// compared without regard to case: the one matcher every table of formats
// picks a row by.
[[nodiscard]] bool hasExtension(std::string_view fileName, std::string_view extension);

}  // namespace formats

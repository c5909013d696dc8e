#pragma once

#include <string>
#include <string_view>

namespace cli {

// A text as a JSON string, quotes included. Quotes, backslashes and control
// characters are escaped; a label or a file name is taken byte for byte, so
// each byte that is not part of well-formed UTF-8 stands as U+FFFD, and the
// output stays valid JSON whatever the name.
std::string jsonString(std::string_view text);

}  // namespace cli

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modCore {

// Bytes from a file or the command line as a message may show them: valid
// UTF-8 stays as it is, while control characters (C0, DEL, C1) and bytes that
// are not valid UTF-8 become \xHH, so that no name or line can move the
// terminal's cursor, recolour it, set its title or hide a NUL.
std::string shownText(std::string_view text);

// A file name or argument as every message shows it: between double quotes,
// as shownText gives it.
std::string quoted(std::string_view text);

// A count with its thousands grouped by commas: "1,845,493,773".
std::string groupedNumber(std::uint64_t value);

}  // namespace modCore

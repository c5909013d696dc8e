#pragma once

#include <string>

namespace cli {

// Whether both names lead to the same existing file, by device and inode,
// so that no spelling of a name (a link, "./", bytes that are no UTF-8)
// gets past it. A command that replaces a file whole checks this against
// the ROM, which replacing would lose.
bool sameFile(const std::string& first, const std::string& second);

}  // namespace cli

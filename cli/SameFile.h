#pragma once

#include <string>

namespace cli {

// Whether both names lead to the same existing file, by device and inode,
// so that no spelling of a name (a link, "./", bytes that are no UTF-8)
// gets past it. A command that replaces a file whole checks this against
// the ROM, which replacing would lose.
bool sameFile(const std::string& first, const std::string& second);

// Why out, a file a command makes anew and writes whole, is refused before
// the command does anything else: a symbolic link, dangling or not, is never
// written through, and it and what it names are left as they are (the
// replacement itself refuses one that appears later). Empty for any other
// name, and for "-", standard output.
std::string linkAsOutput(const std::string& out);

}  // namespace cli

#pragma once

#include <string>

namespace cli {

// Whether both names lead to the same file, by device and inode, so that no
// spelling of a name (a link, "./", bytes that are no UTF-8) gets past it.
bool sameFile(const std::string& first, const std::string& second);

}  // namespace cli

#pragma once

#include <string>

namespace cli {

// The help of import and import-all on the Aseprite files they read beside
// PNG images: what is taken from such a file and what is refused.
std::string asepriteReadingHelp();

}  // namespace cli

#pragma once

#include "cli/Command.h"

#include <span>
#include <string_view>

namespace cli {

// Reads the arguments that follow the program name against the command
// table. SPRITE and K are whole numbers (NumberOption's wholeNumber) within
// the catalogue's and a sprite's range; options may stand anywhere after the command, as
// "--frame K" or "--frame=K", until "--", after which every argument is an
// operand; "--help" or "-h" anywhere before it asks for help.
Invocation parseArguments(std::span<const std::string_view> arguments);

}  // namespace cli

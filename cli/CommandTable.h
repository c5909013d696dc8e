#pragma once

#include "cli/Command.h"

#include <span>
#include <string_view>

namespace cli {

// Every command of the tool, in the order its help lists them.
std::span<const Command* const> commandTable();

// The command of that name, or nothing.
const Command* commandNamed(std::string_view name);

}  // namespace cli

#pragma once

#include "Arguments.h"

#include <string_view>

namespace cli {

extern const std::string_view kToolHelp;

std::string_view commandHelp(Command command);

}  // namespace cli

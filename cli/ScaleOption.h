#pragma once

#include "cli/Command.h"

#include <string>
#include <string_view>

namespace cli {

std::string scaleCheck(std::string_view value);

// The option of every command that writes images enlarged: --scale N, each
// pixel N x N, N from 1 to 16.
constexpr Option kScaleOption = {"--scale", "N", OptionKind::Text, scaleCheck};

// The factor --scale gives, 1 without it.
int scaleOf(const Invocation& invocation);

// The help of --scale, the same in every command that takes it.
std::string scaleHelp();

}  // namespace cli

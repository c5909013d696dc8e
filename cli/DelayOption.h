#pragma once

#include "cli/Command.h"
#include "formats/Refusal.h"

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// How long each frame of an animation or of an image file that holds
// frames stays when the user gives no --delay.
constexpr int kDefaultDelayMs = 150;

std::string delayCheck(std::string_view value);

// --delay MS: any whole number of milliseconds while the command line is
// read; each format's own range is checked once the format is known.
constexpr Option kDelayOption = {"--delay", "MS", OptionKind::Text, delayCheck};

// The delay --delay gives, kDefaultDelayMs without it.
int delayOf(const Invocation& invocation);

// Why the delay cannot go into a file of a format that keeps delays as
// delayRefusal says (a null one keeps none), or empty. Only a --delay given
// is refused by a format that keeps none.
std::string delayProblem(const Invocation& invocation, formats::Refusal (*delayRefusal)(int ms),
                         std::string_view formatName);

}  // namespace cli

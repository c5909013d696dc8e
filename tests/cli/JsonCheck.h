#pragma once

#include "tests/cli/CliTestSupport.h"

#include <string>

namespace clitest {

// Runs python3's JSON reader, a parser apart from ours, on the text: empty
// when it takes it, else what it said and the text.
std::string jsonProblem(const TempDir& dir, const std::string& text);

}  // namespace clitest

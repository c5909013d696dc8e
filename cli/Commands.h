#pragma once

#include "Arguments.h"

#include <ostream>
#include <string>

namespace cli {

// Each command returns an empty text on success, else one sentence, naming
// the file, that says what went wrong and that the tool prints as an error.

std::string runList(std::ostream& out);
std::string runExport(const Invocation& invocation);
std::string runImport(const Invocation& invocation);

// Runs the command of an invocation of kind Run.
std::string runCommand(const Invocation& invocation, std::ostream& out);

}  // namespace cli

#pragma once

#include "cli/Command.h"

#include <string>

namespace cli {

constexpr std::string_view kProgram = "brimvale-sprite";

// "export ROM SPRITE OUT.png [--frame K]"
std::string synopsis(const Command& command);

// The tool's help: every command of the table with its summary.
std::string toolHelp();

// "brimvale-sprite 0.1.0": the project's version, as the package carries it.
std::string versionText();

// A command's help: its usage line, then its details.
std::string commandHelp(const Command& command);

// "list, export or import"
std::string commandNames(std::string_view lastJoin);

// "IPS or BPS": the patch formats' names, from their rows.
std::string patchFormatNames(std::string_view lastJoin);

// "--ips or --bps": diff's options that write a patch, from the rows.
std::string patchOptionNames(std::string_view lastJoin);

}  // namespace cli

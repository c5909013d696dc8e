// brimvale-sprite: lists the sprite catalogue and moves sprites between a
// ROM image and PNG files, for scripts, version control and paint programs.

#include "cli/Arguments.h"
#include "cli/HelpText.h"
#include "files/ProgramStart.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cli::kExitError;
using cli::kExitSuccess;
using cli::kExitUsage;
using cli::kProgram;

int finish(int status, const std::string& written = {}, int outputFaultStatus = kExitError)
{
    // Output that never arrived (a full disk, a closed pipe) is an error,
    // not a success; what went into files meanwhile is said all the same.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << kProgram << ": standard output could not be written." << (written.empty() ? "" : " ")
                  << written << "\n";
        return outputFaultStatus;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> given = files::startProgram(argc, argv);
    const std::vector<std::string_view> arguments(given.begin() + (given.empty() ? 0 : 1), given.end());
    const cli::Invocation invocation = cli::parseArguments(arguments);
    switch (invocation.kind) {
    case cli::Invocation::Kind::Help:
        std::cout << invocation.text;
        return finish(kExitSuccess);
    case cli::Invocation::Kind::Usage:
        std::cerr << kProgram << ": " << invocation.text << "\n"
                  << "Run \"" << kProgram << " --help\" for usage.\n";
        return kExitUsage;
    case cli::Invocation::Kind::Run:
        break;
    }

    const cli::Outcome outcome = invocation.command->run(invocation, std::cout);
    if (!outcome.message.empty()) {
        std::cerr << kProgram << ": " << outcome.message << "\n";
    }
    return finish(outcome.status, outcome.written, invocation.command->outputFaultStatus);
}

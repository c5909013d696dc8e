// brimvale-sprite: lists the sprite catalogue and moves sprites between a
// ROM image and PNG files, for scripts, version control and paint programs.

#include "Arguments.h"
#include "HelpText.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

using cli::kProgram;

int finish(int status)
{
    // Output that never arrived (a full disk, a closed pipe) is an error,
    // not a success.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << kProgram << ": standard output could not be written.\n";
        return kExitError;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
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

    const std::string problem = invocation.command->run(invocation, std::cout);
    if (!problem.empty()) {
        std::cerr << kProgram << ": " << problem << "\n";
        return finish(kExitError);
    }
    return finish(kExitSuccess);
}

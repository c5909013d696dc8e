// Feeds arbitrary command lines to the argument parser: the input's bytes,
// cut at each NUL into arguments, as a shell would hand them. The parser
// must give a command to run, help or a usage error; a usage error is one
// line shown escaped, and a command to run has each of its operands.

#include "cli/Arguments.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    for (std::string_view rest = input; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        arguments.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const cli::Invocation invocation = cli::parseArguments(arguments);
    switch (invocation.kind) {
    case cli::Invocation::Kind::Usage:
        fuzzCheck(!invocation.text.empty(), "a usage error says what is wrong", input);
        fuzzCheckShown(invocation.text, "a usage error is one line shown escaped", input);
        break;
    case cli::Invocation::Kind::Help:
        fuzzCheck(!invocation.text.empty() && invocation.text.back() == '\n', "help is whole lines", input);
        break;
    case cli::Invocation::Kind::Run:
        fuzzCheck(invocation.command != nullptr, "a command to run is a command of the table", input);
        fuzzCheck(invocation.operands.size() == invocation.command->operands.size(),
                  "a command to run has each of its operands", input);
        for (const auto& given : invocation.options) {
            bool known = false;
            for (const cli::Option& option : invocation.command->options) known = known || option.name == given.first;
            fuzzCheck(known, "an option given is an option of the command", input);
        }
        break;
    }
    return 0;
}

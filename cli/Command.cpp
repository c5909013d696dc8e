/*
 * Finds operands and options of a parsed command line by name, and builds the outcomes that
 * commands return.
 */
#include "cli/Command.h"

namespace cli {

// The name's position in the command's row selects the text, so command must not be null.
const std::string& Invocation::operand(std::string_view name) const
{
    for (std::size_t i = 0; i < command->operands.size(); ++i) {
        if (command->operands[i].name == name) {
            return operands.at(i);
        }
    }
    // Static because the caller receives a reference.
    static const std::string kNone;
    return kNone;
}

bool Invocation::has(std::string_view option) const
{
    return value(option).has_value();
}

// A flag that was given yields an empty text, not nullopt.
std::optional<std::string> Invocation::value(std::string_view option) const
{
    for (const auto& [name, given] : options) {
        if (name == option) {
            return given;
        }
    }
    return std::nullopt;
}

Outcome succeeded(std::string written)
{
    return Outcome{kExitSuccess, {}, std::move(written)};
}

Outcome failed(std::string message)
{
    return Outcome{kExitError, std::move(message), {}};
}

Outcome usageError(std::string message)
{
    return Outcome{kExitUsage, std::move(message), {}};
}

}  // namespace cli

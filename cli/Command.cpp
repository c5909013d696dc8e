#include "cli/Command.h"

namespace cli {

const std::string& Invocation::operand(std::string_view name) const
{
    for (std::size_t i = 0; i < command->operands.size(); ++i) {
        if (command->operands[i].name == name) {
            return operands.at(i);
        }
    }
    static const std::string kNone;
    return kNone;
}

bool Invocation::has(std::string_view option) const
{
    return value(option).has_value();
}

std::optional<std::string> Invocation::value(std::string_view option) const
{
    for (const auto& [name, given] : options) {
        if (name == option) {
            return given;
        }
    }
    return std::nullopt;
}

Outcome outcomeOf(std::string problem)
{
    if (problem.empty()) {
        return {};
    }
    return Outcome{kExitError, std::move(problem), {}};
}

Outcome outcomeOf(std::string problem, std::string written)
{
    Outcome outcome = outcomeOf(std::move(problem));
    if (outcome.status == kExitSuccess) {
        outcome.written = std::move(written);
    }
    return outcome;
}

}  // namespace cli

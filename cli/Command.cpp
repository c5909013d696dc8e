#include "Command.h"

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

}  // namespace cli

/*
 * Hands an invocation to its command's function and returns that function's text unchanged; only
 * the listing receives the output stream.
 */
#include "Commands.h"

namespace cli {

std::string runCommand(const Invocation& invocation, std::ostream& out)
{
    switch (invocation.command) {
    case Command::List:
        return runList(out);
    case Command::Export:
        return runExport(invocation);
    case Command::Import:
        return runImport(invocation);
    }
    return "unknown command";
}

}  // namespace cli

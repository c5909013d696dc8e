/*
 * Prints the whole catalogue as tab-separated lines, in the order of the table, and defines the
 * command that does so.
 */
#include "Command.h"

#include "Catalogue.h"
#include "FrameLabels.h"

namespace cli {

namespace {

std::string listDetails()
{
    // The count is taken from the catalogue itself, so the help stays right when entries are
    // added.
    return "Prints the " + std::to_string(rom::catalogue().size()) +
           " catalogue entries, one a line: the index, a tab, the base\n"
           "offset of the sprite's frame 0 in the ROM (0x and six hexadecimal digits),\n"
           "a tab and the label.\n";
}

std::string runList(const Invocation&, std::ostream& out)
{
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        out << entry.index << '\t' << modCore::addressLabelText(entry.baseOffset) << '\t' << entry.label << '\n';
    }
    // An empty string means no problem, as in the other commands' run functions.
    return {};
}

}  // namespace

extern const Command kListCommand;
const Command kListCommand = {
    .name = "list",
    .operands = {},
    .options = {},
    .summary = "print the catalogue",
    .details = listDetails,
    .run = [](const Invocation& invocation, std::ostream& out) { return outcomeOf(runList(invocation, out)); },
};

}  // namespace cli

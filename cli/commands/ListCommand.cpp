#include "cli/Command.h"

#include "cli/JsonText.h"
#include "core/FrameLabels.h"
#include "rom/Catalogue.h"

namespace cli::commands {

namespace {

std::string listDetails()
{
    return "Prints the " + std::to_string(rom::catalogue().size()) +
           " catalogue entries, one a line: the index, a tab, the base\n"
           "offset of the sprite's frame 0 in the ROM (0x and six hexadecimal digits),\n"
           "a tab and the label.\n"
           "--json prints a JSON array instead, one object an entry with its index,\n"
           "its base offset as a number and its label.\n";
}

void printJson(std::ostream& out)
{
    // An empty catalogue still gives a valid array, the two brackets on lines of their own.
    out << "[\n";
    const auto entries = rom::catalogue();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // JSON allows no comma after the last element: of three entries, the first two get one.
        // The offset is a decimal number here, since JSON has no hexadecimal; the plain list shows
        // it as hexadecimal text.
        out << "  {\"index\": " << entries[i].index << ", \"baseOffset\": " << entries[i].baseOffset
            << ", \"label\": " << jsonString(entries[i].label) << '}' << (i + 1 < entries.size() ? "," : "") << '\n';
    }
    out << "]\n";
}

Outcome runList(const Invocation& invocation, std::ostream& out)
{
    if (invocation.has("--json")) {
        printJson(out);
        return succeeded();
    }
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        out << entry.index << '\t' << modCore::addressLabelText(entry.baseOffset) << '\t' << entry.label << '\n';
    }
    return succeeded();
}

}  // namespace

extern const Command kListCommand;
const Command kListCommand = {
    .name = "list",
    .operands = {},
    .options = {{"--json", "", OptionKind::Flag}},
    .summary = "print the catalogue",
    .details = listDetails,
    .run = runList,
};

}  // namespace cli::commands

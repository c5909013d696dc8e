/*
 * Gathers the command rows defined in other files into one fixed list, which serves both lookup by
 * name and walks over every command.
 */
#include "cli/CommandTable.h"

#include <algorithm>
#include <array>

namespace cli {

// Each command's own file defines its row.
namespace commands {
// A const object at namespace scope is private to its file unless declared extern, so the row's
// definition needs external linkage too.
extern const Command kListCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kPaletteCommand;
extern const Command kInfoCommand;
extern const Command kFixChecksumCommand;
extern const Command kExportAllCommand;
extern const Command kImportAllCommand;
extern const Command kWatchCommand;
extern const Command kDiffCommand;
extern const Command kApplyCommand;
extern const Command kPatchInfoCommand;
extern const Command kSheetCommand;
extern const Command kPreviewCommand;
}  // namespace commands

namespace {

// Holds addresses, not copies: the rows contain vectors and may be built after this array during
// startup, but their addresses are already valid. The order here is the order in the help.
const auto kCommands = std::to_array<const Command*>({
    &commands::kListCommand,
    &commands::kExportCommand,
    &commands::kImportCommand,
    &commands::kPaletteCommand,
    &commands::kInfoCommand,
    &commands::kFixChecksumCommand,
    &commands::kExportAllCommand,
    &commands::kImportAllCommand,
    &commands::kWatchCommand,
    &commands::kDiffCommand,
    &commands::kApplyCommand,
    &commands::kPatchInfoCommand,
    &commands::kSheetCommand,
    &commands::kPreviewCommand,
});

}  // namespace

std::span<const Command* const> commandTable()
{
    return kCommands;
}

// The match is exact, with no abbreviations; null means no such command.
const Command* commandNamed(std::string_view name)
{
    const auto found =
        std::find_if(kCommands.begin(), kCommands.end(), [name](const Command* command) { return command->name == name; });
    return found == kCommands.end() ? nullptr : *found;
}

}  // namespace cli

#include "cli/CommandTable.h"

#include <algorithm>
#include <array>

namespace cli {

// Each command's own file defines its row.
extern const Command kListCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kPaletteCommand;
extern const Command kInfoCommand;
extern const Command kFixChecksumCommand;
extern const Command kExportAllCommand;
extern const Command kImportAllCommand;
extern const Command kDiffCommand;
extern const Command kApplyCommand;
extern const Command kPatchInfoCommand;
extern const Command kSheetCommand;
extern const Command kPreviewCommand;

namespace {

const auto kCommands = std::to_array<const Command*>({
    &kListCommand,
    &kExportCommand,
    &kImportCommand,
    &kPaletteCommand,
    &kInfoCommand,
    &kFixChecksumCommand,
    &kExportAllCommand,
    &kImportAllCommand,
    &kDiffCommand,
    &kApplyCommand,
    &kPatchInfoCommand,
    &kSheetCommand,
    &kPreviewCommand,
});

}  // namespace

std::span<const Command* const> commandTable()
{
    return kCommands;
}

const Command* commandNamed(std::string_view name)
{
    const auto found =
        std::find_if(kCommands.begin(), kCommands.end(), [name](const Command* command) { return command->name == name; });
    return found == kCommands.end() ? nullptr : *found;
}

}  // namespace cli

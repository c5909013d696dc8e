/*
 * Runs the apply command: it checks the name OUT, reads ROM and PATCH into memory, lets the format
 * found from the patch's bytes build the result, and only then writes it. Each check that can
 * refuse the result stands before the write, so a refusal leaves OUT as it was. Help and messages
 * take the formats' names and texts from their table rows.
 */
#include "cli/Command.h"
#include "cli/HelpText.h"

#include "cli/SameFile.h"
#include "core/Quoted.h"
#include "core/WrappedText.h"
#include "exchange/ImageFile.h"
#include "files/FileIo.h"
#include "files/WholeFile.h"
#include "formats/patch/PatchFormats.h"
#include "rom/RomImage.h"

#include <vector>

namespace cli::commands {

namespace {

// Formats known by their first bytes are gathered apart from the one that takes other files, so
// that one is named last wherever it stands in the table.
std::string applyDetails()
{
    std::string recognised;
    std::string other;
    std::string checks;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        if (format->takesOtherFiles) {
            // Assigned, not appended: the sentence has room for one such format, and a second
            // would replace the first.
            other = "any other is read as ";
            other += format->name;
            other += ".";
        } else {
            recognised += "\"";
            recognised += format->magic;
            recognised += "\" is ";
            recognised += format->name;
            recognised += ", ";
        }
        checks += " ";
        checks += format->appliedHelp;
    }
    // Only the part that varies with the formats is wrapped by wrappedText; the fixed text after
    // it carries its own line breaks, to be kept by hand.
    return modCore::wrappedText("Applies the " + patchFormatNames("or") +
                                " patch PATCH to a copy of ROM and writes the result to OUT; ROM and PATCH are only "
                                "read. The patch's first bytes say its format: " +
                                recognised + other + checks) +
           "OUT is replaced as a whole or not at all, as export writes an image; it\n"
           "must be another file than ROM and PATCH, and not a symbolic link, which is\n"
           "refused, dangling or not. \"-\" writes the patched ROM to standard output,\n"
           "and nothing else. A result larger than 16 MiB, the most any command reads\n"
           "as a ROM, is refused.\n";
}

const std::string& applySummary()
{
    // Built on the first call, so it is ready when the initialiser of kApplyCommand asks for it.
    static const std::string summary = "write a copy of the ROM with a patch applied (" + patchFormatNames("or") + ")";
    return summary;
}

Outcome runApply(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& patchPath = invocation.operand("PATCH");
    const std::string& outPath = invocation.operand("OUT");
    // Stands before any reading, so a link as OUT is refused even when ROM or PATCH could not be
    // read.
    if (std::string problem = linkAsOutput(outPath); !problem.empty()) {
        return failed(problem);
    }
    for (const std::string* input : {&romPath, &patchPath}) {
        // "-" means standard output here, so it is not compared as a file name. An OUT that does
        // not exist yet is the same file as neither input and passes.
        if (outPath != exchange::kStandardStream && sameFile(*input, outPath)) {
            return failed(modCore::quoted(outPath) + " is " + (input == &romPath ? "the ROM" : "the patch") +
                          " itself; the patched ROM must go to another file. Nothing was written.");
        }
    }
    files::Bytes image;
    if (const files::FileResult read = rom::readRomImage(romPath, image); !read) {
        return failed(files::describe(read) + " Nothing was written.");
    }
    files::Bytes patch;
    const files::FileResult read =
        files::readWholeFile(patchPath, formats::patch::kMostPatchBytes, patch, [](std::span<const std::uint8_t>) { return true; });
    if (!read) {
        return failed(files::describe(read) + " Nothing was written.");
    }
    const formats::patch::PatchFormat& format = formats::patch::patchFormatOf(patch);
    const formats::patch::PatchApplied applied = format.apply(image, patch);
    // Asked before ok(), so that a patch for another ROM gets the message that says what it was
    // made for and what was given.
    if (applied.wrongSource) {
        return failed(modCore::quoted(patchPath) + " was made for a ROM of " + applied.wrongSource->madeFor + "; " +
                      modCore::quoted(romPath) + " has " + applied.wrongSource->given + ": nothing was written.");
    }
    if (!applied.ok()) {
        // A format that checks the source may refuse a whole patch made for another ROM.
        const std::string refused = format.checksSource ? " cannot be applied to " + modCore::quoted(romPath) + " as a "
                                                        : " is not a whole ";
        return failed(modCore::quoted(patchPath) + refused + std::string(format.name) +
                      " patch: " + applied.refusal.text() + ". Nothing was written.");
    }
    // A result of exactly kMostRomBytes passes; one byte more is refused before anything is
    // written.
    if (applied.target.size() > static_cast<std::size_t>(rom::kMostRomBytes)) {
        return failed(modCore::quoted(patchPath) + " would make a ROM of " + std::to_string(applied.target.size()) +
                      " bytes, more than the " + std::to_string(rom::kMostRomBytes) +
                      " that are read as a ROM image. Nothing was written.");
    }
    // "-": the patched ROM alone goes to standard output, for a pipe.
    if (outPath == exchange::kStandardStream) {
        // This branch returns before the summary is printed, since a line on out would mix with
        // the ROM's bytes.
        const files::FileResult streamed = files::writeToStream(files::kStandardOutput, "standard output", applied.target);
        return streamed ? succeeded() : failed(files::describe(streamed));
    }
    // OUT may have become a link since linkAsOutput looked at it, so the replacement refuses one
    // again.
    const files::FileResult replaced = files::replaceFile(outPath, applied.target, files::AtLink::Refuse);
    if (!replaced) {
        return failed(files::describe(replaced));
    }
    // OUT is already in place when the summary is printed, so the outcome carries its own sentence
    // saying that it was written.
    const std::string written =
        modCore::quoted(outPath) + " was written: the patched ROM, " + std::to_string(applied.target.size()) + " bytes.";
    out << applied.summary << "; "
        << modCore::quoted(outPath) << " holds " << applied.target.size() << " bytes.\n";
    return succeeded(written);
}

}  // namespace

// A const at namespace scope is local to its file by default; declaring it extern first lets other
// files refer to it.
extern const Command kApplyCommand;
const Command kApplyCommand = {
    .name = "apply",
    .operands = {{"ROM"}, {"PATCH"}, {"OUT"}},
    .options = {},
    .summary = applySummary(),
    .details = applyDetails,
    .run = runApply,
};

}  // namespace cli::commands

#include "cli/Command.h"
#include "cli/HelpText.h"
#include "core/WrappedText.h"

#include "cli/JsonText.h"
#include "core/NumberText.h"
#include "core/Quoted.h"
#include "files/WholeFile.h"
#include "formats/patch/PatchFormats.h"

#include <vector>

namespace cli::commands {

namespace {

// A patch of millions of one-byte steps would print millions of lines; the
// first of them say what kind of patch it is, and the rest are counted.
constexpr std::size_t kMostShownSteps = 1000;

// Makes the plural with a plain s for all counts but 1: "0 bytes", "1 byte", "2 bytes". It
// therefore suits only nouns that take an s.
std::string counted(std::uint64_t count, std::string_view one)
{
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

// Eight digits keep the leading zeros, as CRC-32s are usually written: 0x1F becomes 0x0000001F.
std::string crcText(std::uint32_t crc)
{
    return modCore::hexNumber(crc, 8);
}

// "2 records: 1 plain record writing 2 bytes, no repeat record."
std::string totalsSentence(const formats::patch::PatchDescription& description)
{
    if (description.steps == 0) {
        return "No " + std::string(description.stepName) + "s.";
    }
    std::string text = counted(description.steps, description.stepName) + ':';
    for (std::size_t i = 0; i < description.totals.size(); ++i) {
        const formats::patch::PatchTotal& total = description.totals[i];
        text += i == 0 ? " " : ", ";
        if (total.count == 0) {
            text += "no " + std::string(total.one);
        } else {
            text += std::to_string(total.count) + ' ' + std::string(total.count == 1 ? total.one : total.many) +
                    " writing " + counted(total.bytes, "byte");
        }
    }
    return text + '.';
}

void printPlain(const std::string& path, std::size_t patchBytes, std::string_view format,
                const formats::patch::PatchDescription& description, std::ostream& out)
{
    out << modCore::quoted(path) << ": " << format << " patch of " << counted(patchBytes, "byte") << '\n';
    // A line for each thing the format records, in the order of the
    // header's: the source and target, each with its CRC-32 where there is
    // one, the patch's own CRC-32, how far the steps reach, and a size the
    // patch sets elsewhere than in a header.
    const auto sized = [&out](std::string_view head, std::uint64_t size, const std::optional<std::uint32_t>& crc) {
        out << head << counted(size, "byte");
        if (crc) {
            out << ", CRC-32 " << crcText(*crc);
        }
        out << '\n';
    };
    if (description.sourceSize) {
        sized("Source  ", *description.sourceSize, description.sourceCrc);
    }
    if (description.targetSize && description.sizeOrigin.empty()) {
        sized("Target  ", *description.targetSize, description.targetCrc);
    }
    if (description.patchCrc) {
        out << "Patch   CRC-32 " << crcText(*description.patchCrc) << '\n';
    }
    if (description.reach) {
        out << "Reach   " << counted(*description.reach, "byte") << " into the file\n";
    }
    if (description.targetSize && !description.sizeOrigin.empty()) {
        out << "Size    " << counted(*description.targetSize, "byte") << ", " << description.sizeOrigin << '\n';
    }
    out << totalsSentence(description) << '\n';
    const std::size_t shown = std::min(description.listed.size(), kMostShownSteps);
    for (std::size_t i = 0; i < shown; ++i) {
        const formats::patch::PatchStep& step = description.listed[i];
        out << i + 1 << "\tbyte " << step.patchOffset << '\t' << step.kind << '\t' << counted(step.length, "byte")
            << " at " << step.targetOffset;
        if (step.from) {
            out << " from " << *step.from;
        }
        out << '\n';
    }
    if (shown < description.steps) {
        out << counted(description.steps - shown, "more " + std::string(description.stepName)) << " not listed.\n";
    }
}

void printJson(const std::string& path, std::size_t patchBytes, std::string_view format,
               const formats::patch::PatchDescription& description, std::ostream& out)
{
    const auto number = [&out](std::string_view name, const std::optional<std::uint64_t>& value) {
        if (value) {
            out << "  \"" << name << "\": " << *value << ",\n";
        }
    };
    const auto crc = [&out](std::string_view name, const std::optional<std::uint32_t>& value) {
        if (value) {
            out << "  \"" << name << "\": " << jsonString(crcText(*value)) << ",\n";
        }
    };
    out << "{\n  \"file\": " << jsonString(path) << ",\n  \"format\": " << jsonString(std::string(format))
        << ",\n  \"size\": " << patchBytes << ",\n";
    number("sourceSize", description.sourceSize);
    number("targetSize", description.targetSize);
    number("reach", description.reach);
    crc("sourceCrc32", description.sourceCrc);
    crc("targetCrc32", description.targetCrc);
    crc("patchCrc32", description.patchCrc);
    out << "  \"totals\": [";
    for (std::size_t i = 0; i < description.totals.size(); ++i) {
        const formats::patch::PatchTotal& total = description.totals[i];
        out << (i == 0 ? "" : ", ") << "{\"kind\": " << jsonString(std::string(total.kind))
            << ", \"count\": " << total.count << ", \"bytes\": " << total.bytes << '}';
    }
    out << "],\n  \"steps\": [";
    const std::size_t shown = std::min(description.listed.size(), kMostShownSteps);
    for (std::size_t i = 0; i < shown; ++i) {
        const formats::patch::PatchStep& step = description.listed[i];
        out << (i == 0 ? "\n" : ",\n") << "    {\"kind\": " << jsonString(std::string(step.kind))
            << ", \"patchOffset\": " << step.patchOffset << ", \"offset\": " << step.targetOffset
            << ", \"length\": " << step.length;
        if (step.from) {
            out << ", \"from\": " << *step.from;
        }
        out << '}';
    }
    out << (shown == 0 ? "" : "\n  ") << "],\n  \"unlisted\": " << description.steps - shown << "\n}\n";
}

const std::string& patchInfoSummary()
{
    static const std::string summary = "describe a patch (" + patchFormatNames("or") + "): sizes, CRC-32s, its steps";
    return summary;
}

std::string patchInfoDetails()
{
    std::string follows;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        follows += (follows.empty() ? " For " : "; for ") + std::string(format->name) + ", " +
                   std::string(format->describedHelp);
    }
    return modCore::wrappedText("Describes the " + patchFormatNames("or") +
                                " patch PATCH, known by its first bytes as apply knows it, without applying it. The "
                                "first line names the file, the format and the patch's size." +
                                follows + ".") +
           "Then a sentence counts the records or actions of each kind and the bytes\n"
           "they write, as in \"2 records: 1 plain record writing 2 bytes, no repeat\n"
           "record.\", and the first 1000 of them follow, one a line: the number, a tab,\n"
           "\"byte N\" where it begins in the patch, a tab, its kind, a tab, how many\n"
           "bytes it writes and at which offset (and, for a copy, from which offset of\n"
           "the source or the target it reads); a last line counts those not listed.\n"
           "--json prints the same as one JSON object (\"unlisted\" counts the steps\n"
           "left out). A damaged patch is refused with where it is damaged. The\n"
           "patch is only read.\n";
}

Outcome runPatchInfo(const Invocation& invocation, std::ostream& out)
{
    const std::string& path = invocation.operand("PATCH");
    files::Bytes patch;
    const files::FileResult read =
        files::readWholeFile(path, formats::patch::kMostPatchBytes, patch, [](std::span<const std::uint8_t>) { return true; });
    if (!read) {
        return failed(files::describe(read));
    }
    const formats::patch::PatchFormat& format = formats::patch::patchFormatOf(patch);
    const formats::patch::PatchDescription description = format.describe(patch);
    if (!description.ok()) {
        return failed(modCore::quoted(path) + " is not a whole " + std::string(format.name) +
                      " patch: " + description.refusal.text() + ".");
    }
    if (invocation.has("--json")) {
        printJson(path, patch.size(), format.name, description, out);
    } else {
        printPlain(path, patch.size(), format.name, description, out);
    }
    return succeeded();
}

}  // namespace

extern const Command kPatchInfoCommand;
const Command kPatchInfoCommand = {
    .name = "patch-info",
    .operands = {{"PATCH"}},
    .options = {{"--json", "", OptionKind::Flag}},
    .summary = patchInfoSummary(),
    .details = patchInfoDetails,
    .run = runPatchInfo,
};

}  // namespace cli::commands

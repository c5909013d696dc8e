/*
 * Runs the diff command: it reads two ROM images, compares them, writes a patch from the first to
 * the second if one is asked for, and prints the differences as plain lines or JSON. The patch
 * comes before the listing, so JSON names a patch only once it has been written. Faults found on
 * the way leave through trouble with status 2, which keeps 0 and 1 for a finished comparison.
 * Options, help and summary are built from the table of patch formats, and runDiff looks the
 * options up by the same rows.
 */
#include "cli/Command.h"
#include "cli/HelpText.h"

#include "cli/JsonText.h"
#include "cli/SameFile.h"
#include "core/Quoted.h"
#include "core/WrappedText.h"
#include "exchange/ImageFile.h"
#include "files/WholeFile.h"
#include "formats/patch/PatchFormats.h"
#include "rom/Catalogue.h"
#include "rom/RomDiff.h"
#include "rom/RomImage.h"

#include <vector>

namespace cli::commands {

namespace {

// The patch asked for: its file and its format's row.
struct PatchAsked {
    std::string path;
    // Points at a row of patchFormats(). runDiff sets it together with path, so the printing code
    // may follow it whenever a patch is present.
    const formats::patch::PatchFormat* format = nullptr;
};

// As cmp and diff have them.
constexpr int kEqual = 0;
// A result, not a fault: a script can tell files that differ from a comparison that never
// finished.
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// Zero takes the plural: "0 pixels", "1 pixel", "2 pixels".
std::string plural(std::int64_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Called only for files that differ. The frame lines come first, and the sprites are counted along
// the way for the closing line.
void printPlain(const std::string& firstPath, std::span<const std::uint8_t> first, const std::string& secondPath,
                std::span<const std::uint8_t> second, const rom::RomDifference& difference, std::ostream& out)
{
    std::vector<int> sprites;
    for (const rom::FrameDifference& frame : difference.frames) {
        out << frame.sprite << '\t' << rom::catalogue()[static_cast<std::size_t>(frame.sprite)].label << "\tframe "
            << frame.frame << '\t' << plural(frame.pixels, "pixel", "pixels") << " changed\n";
        // Compares with the last sprite only, so the count relies on the frames of one sprite
        // standing together: sprites 3, 3, 5 count as two, but 3, 5, 3 would count as three.
        if (sprites.empty() || sprites.back() != frame.sprite) {
            sprites.push_back(frame.sprite);
        }
    }
    const auto frames = static_cast<std::int64_t>(difference.frames.size());
    // The verb follows the number of frames, not of sprites: "1 frame of 1 sprite differs", but "2
    // frames of 1 sprite differ". Files that differ only elsewhere still get this line, with "0
    // frames of 0 sprites".
    out << plural(frames, "frame", "frames") << " of " << plural(static_cast<std::int64_t>(sprites.size()), "sprite", "sprites")
        << (frames == 1 ? " differs; " : " differ; ") << plural(difference.bytesOutsideCatalogue, "byte", "bytes")
        << " outside the catalogue" << (difference.bytesOutsideCatalogue == 1 ? " differs.\n" : " differ.\n");
    if (first.size() != second.size()) {
        out << modCore::quoted(firstPath) << " has " << first.size() << " bytes, " << modCore::quoted(secondPath)
            << " has " << second.size() << ".\n";
    }
}

// Also runs for equal files, with "equal" true, and gives both sizes even when they match. Paths
// and labels pass through jsonString, which supplies their quotes.
void printJson(const std::string& firstPath, std::span<const std::uint8_t> first, const std::string& secondPath,
               std::span<const std::uint8_t> second, const rom::RomDifference& difference,
               const std::optional<PatchAsked>& patch, std::ostream& out)
{
    out << "{\n"
        << "  \"first\": {\"file\": " << jsonString(firstPath) << ", \"size\": " << first.size() << "},\n"
        << "  \"second\": {\"file\": " << jsonString(secondPath) << ", \"size\": " << second.size() << "},\n"
        << "  \"equal\": " << (difference.equal ? "true" : "false") << ",\n"
        << "  \"frames\": [";
    for (std::size_t i = 0; i < difference.frames.size(); ++i) {
        const rom::FrameDifference& frame = difference.frames[i];
        // The separator goes in front of each object, so no comma is left after the last one,
        // which JSON would not allow.
        out << (i == 0 ? "\n" : ",\n") << "    {\"index\": " << frame.sprite
            << ", \"label\": " << jsonString(rom::catalogue()[static_cast<std::size_t>(frame.sprite)].label)
            << ", \"frame\": " << frame.frame << ", \"pixels\": " << frame.pixels << '}';
    }
    // With no frames the bracket closes at once as "[]"; otherwise it goes on a line of its own.
    out << (difference.frames.empty() ? "" : "\n  ") << "],\n"
        << "  \"bytesOutsideCatalogue\": " << difference.bytesOutsideCatalogue;
    // The line before ends without a comma, so these optional keys bring their own; without a
    // patch both are absent rather than null.
    if (patch) {
        out << ",\n  \"patch\": " << jsonString(patch->path) << ",\n  \"patchFormat\": "
            << jsonString(std::string(patch->format->name));
    }
    out << "\n}\n";
}

std::string diffDetails()
{
    std::string patches;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        // Each sentence ends in a space, so the next format's, or the "One of" that follows the
        // last, can be joined directly.
        patches += std::string(format->option) + " PATCH also writes " + std::string(format->madeHelp) + " ";
    }
    return "Compares two ROM images. Prints each catalogue frame that differs, one a\n"
           "line: the index, a tab, the label, a tab, \"frame K\", a tab and how many of\n"
           "its 256 pixels changed; then how many frames differ and, apart, how many\n"
           "bytes outside the catalogue (a frame that does not lie wholly inside both\n"
           "files counts there), and the sizes if they differ. Equal files print\n"
           "nothing. --json prints the same as one JSON object, also for equal files.\n" +
           modCore::wrappedText(patches + "One of " + patchOptionNames("and") +
                                " may be given. The patch goes to a new file beside PATCH and takes its name once it "
                                "is flushed, as export writes an image; a symbolic link as PATCH is refused, dangling "
                                "or not. --json names the patch and its format (\"patch\", \"patchFormat\"). Neither "
                                "ROM is changed.") +
           "Exit status, as cmp and diff have it: 0 when the files are equal, 1 when\n"
           "they differ, 2 for wrong usage, a file that cannot be read, or a patch or\n"
           "standard output that cannot be written. \"-\" as PATCH is refused: the\n"
           "listing takes standard output.\n";
}

// --json, then a patch option for each patch format.
std::vector<Option> diffOptions()
{
    std::vector<Option> options = {{"--json", "", OptionKind::Flag}};
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        // The option's name comes from the format's row, and runDiff asks for its value by that
        // same name, so a format added to the table is accepted without a change here.
        options.push_back({format->option, "PATCH", OptionKind::Text});
    }
    return options;
}

const std::string& diffSummary()
{
    // A local static, so the text exists by the time the initialiser of kDiffCommand calls for it.
    static const std::string summary =
        "show the frames and bytes that differ; " + patchOptionNames("or") + " writes a patch";
    return summary;
}

// The way out for each fault in runDiff. The last field, where a finished run reports a written
// patch, stays empty.
Outcome trouble(std::string message)
{
    return Outcome{kTrouble, std::move(message), {}};
}

Outcome runDiff(const Invocation& invocation, std::ostream& out)
{
    const std::string& firstPath = invocation.operand("ROM_A");
    const std::string& secondPath = invocation.operand("ROM_B");
    std::optional<PatchAsked> patch;
    // The loop does not stop at the first option found, because a second one has to be noticed and
    // refused. All of this happens before either ROM is read.
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        const std::optional<std::string> path = invocation.value(format->option);
        if (!path) {
            continue;
        }
        if (patch) {
            return trouble(patchOptionNames("and") + " each name the one patch to write; give one of them. Nothing was "
                           "written.");
        }
        // The listing takes standard output, so a patch cannot go there too.
        if (*path == exchange::kStandardStream) {
            return trouble(std::string(format->option) +
                           " \"-\" would mix the patch into the listing on standard output; give the patch a file "
                           "name. Nothing was written.");
        }
        patch = PatchAsked{*path, format};
    }
    if (patch) {
        // Checked ahead of the reading and comparing, so a link as PATCH is refused without that
        // work.
        if (std::string problem = linkAsOutput(patch->path); !problem.empty()) {
            return trouble(std::move(problem));
        }
    }
    files::Bytes first;
    files::Bytes second;
    if (const files::FileResult read = rom::readRomImage(firstPath, first); !read) {
        // The sentence about the patch is added only if one was asked for; a plain comparison has
        // no patch to speak of.
        return trouble(files::describe(read) + (patch ? " No patch was written." : ""));
    }
    if (const files::FileResult read = rom::readRomImage(secondPath, second); !read) {
        return trouble(files::describe(read) + (patch ? " No patch was written." : ""));
    }
    const rom::RomDifference difference = rom::compareRoms(first, second);

    // Nothing has been printed up to here, so a fault in making or writing the patch leaves
    // standard output empty instead of following a full listing.
    if (patch) {
        // Replacing a ROM with the patch would lose it.
        for (const std::string* romPath : {&firstPath, &secondPath}) {
            if (sameFile(*romPath, patch->path)) {
                return trouble(modCore::quoted(patch->path) +
                               " is one of the ROMs; the patch must go to another file. Both ROMs were left as they "
                               "were.");
            }
        }
        const formats::patch::PatchFormat& format = *patch->format;
        // The order of the arguments sets the direction: the patch turns ROM_A into ROM_B, not
        // back. It is also made when the two files are equal.
        const formats::patch::PatchMade made = format.make(first, second);
        if (!made.ok()) {
            return trouble("No " + std::string(format.name) + " patch can turn " + modCore::quoted(firstPath) + " into " +
                           modCore::quoted(secondPath) + ": " + made.refusal.text() + ". No patch was written.");
        }
        // Refuses a link once more, as PATCH may have become one since the check at the start.
        const files::FileResult written = files::replaceFile(patch->path, made.patch, files::AtLink::Refuse);
        if (!written) {
            return trouble(files::describe(written));
        }
    }

    if (invocation.has("--json")) {
        printJson(firstPath, first, secondPath, second, difference, patch, out);
    } else if (!difference.equal) {
        // Equal files print nothing in plain form, as with cmp; only the status tells.
        printPlain(firstPath, first, secondPath, second, difference, out);
    }
    // The status depends on the comparison alone: writing a patch between differing files still
    // ends in 1.
    return Outcome{difference.equal ? kEqual : kDiffer, {},
                   patch ? "The patch " + modCore::quoted(patch->path) + " was written." : std::string()};
}

}  // namespace

extern const Command kDiffCommand;
// Sets outputFaultStatus because a failure to write the listing has to end in 2; status 1 would
// read as files that differ.
const Command kDiffCommand = {
    .name = "diff",
    .operands = {{"ROM_A"}, {"ROM_B"}},
    .options = diffOptions(),
    .summary = diffSummary(),
    .details = diffDetails,
    .run = runDiff,
    .outputFaultStatus = kTrouble,
};

}  // namespace cli::commands

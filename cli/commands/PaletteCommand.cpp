#include "cli/Command.h"
#include "cli/HelpText.h"

#include "cli/NumberOption.h"
#include "cli/SameFile.h"
#include "core/NumberText.h"
#include "core/Quoted.h"
#include "exchange/ImageFile.h"
#include "exchange/PaletteSource.h"
#include "files/WholeFile.h"
#include "formats/palette/GimpPalette.h"
#include "formats/palette/PaletteFormats.h"

namespace cli::commands {

namespace {

std::string paletteDetails()
{
    return "Reads the four Game Boy Color colours at byte OFFSET of the ROM, two bytes\n"
           "each, little-endian: red in bits 0 to 4, green in 5 to 9, blue in 10 to 14,\n"
           "bit 15 unused. Each five-bit value c is shown as the eight-bit value\n"
           "c*8 + c/4, so that 31 is 255. Prints one line a colour: the index, a tab,\n"
           "the colour as #RRGGBB, a tab and the two bytes' value as 0x and four\n"
           "hexadecimal digits, for example\n"
           "  0\t#FFFFFF\t0x7FFF\n"
           "With --out FILE the colours go to FILE instead, in the format that FILE's\n"
           "extension names, which \"--palette FILE\" of export and import reads back\n"
           "as the same four colours; --format NAME names the format where the\n"
           "extension does not, and then the command prints the --palette NAME:FILE\n"
           "that reads the file back. A name of no format's extension, and \"-\", which\n"
           "prints the palette on standard output, give a GIMP palette. The formats\n"
           "written, by the names --format takes:\n" +
           formats::palette::paletteWritersHelp() +
           "FILE is replaced as a whole or not at all, and must not be the ROM, nor a\n"
           "symbolic link, which is refused, dangling or not. The ROM is only read.\n";
}

// A usage error: what is wrong, what was left, and where help is.
Outcome wrongUsage(const std::string& problem, const std::string& nothingWritten)
{
    return usageError(problem + "; nothing was read." + nothingWritten + "\nRun \"" + std::string(kProgram) +
                      " palette --help\" for usage.");
}

// The format --out writes: --format's, else the one FILE's extension names,
// else GIMP; nullptr with a problem for a name no writer takes.
const formats::palette::PaletteFormat* outFormat(const Invocation& invocation, const std::string& outPath,
                                                 std::string& problem)
{
    if (const std::optional<std::string> name = invocation.value("--format")) {
        const formats::palette::PaletteFormat* format = formats::palette::paletteWriterNamed(*name);
        if (format == nullptr) {
            problem = "--format must be one of " + formats::palette::paletteWriterNames() + ", not " + modCore::quoted(*name);
        }
        return format;
    }
    if (outPath == exchange::kStandardStream) {
        return &formats::palette::kGimpPalette;
    }
    if (const formats::palette::PaletteFormat* format = formats::palette::paletteWriterFor(outPath)) {
        return format;
    }
    if (formats::palette::namesPaletteFormat(outPath)) {
        problem = modCore::quoted(outPath) + " names a format that is read but not written; give --format with one of " +
                  formats::palette::paletteWriterNames();
        return nullptr;
    }
    return &formats::palette::kGimpPalette;
}

Outcome runPalette(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& offsetText = invocation.operand("OFFSET");
    const std::optional<std::string> outPath = invocation.value("--out");
    const std::string nothingWritten = outPath ? " No palette file was written." : "";

    const std::optional<std::int64_t> offset = exchange::offsetFromText(offsetText);
    // A malformed operand is wrong usage, as a malformed SPRITE is.
    if (!offset) {
        return wrongUsage(numberProblem("OFFSET", offsetText, 0, exchange::kLastOffset, "a byte offset"), nothingWritten);
    }
    if (!outPath && invocation.has("--format")) {
        return wrongUsage("--format names the format of --out FILE, and no --out was given", nothingWritten);
    }
    const formats::palette::PaletteFormat* format = nullptr;
    if (outPath) {
        std::string problem;
        format = outFormat(invocation, *outPath, problem);
        if (format == nullptr) {
            return wrongUsage(problem, nothingWritten);
        }
    }
    if (outPath) {
        if (std::string problem = linkAsOutput(*outPath); !problem.empty()) {
            return failed(std::move(problem));
        }
    }
    if (outPath && sameFile(romPath, *outPath)) {
        return failed(modCore::quoted(*outPath) +
                      " is the ROM itself; the palette must go to another file. The ROM was left as it was.");
    }
    const exchange::SourcePalette palette = exchange::paletteFromRom(romPath, *offset);
    if (!palette.problem.empty()) {
        return failed(palette.problem + nothingWritten);
    }

    std::array<std::string, 4> words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = modCore::hexNumber(palette.romWords[i], 4);
    }

    if (!outPath) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            out << i << '\t' << exchange::hexColour(palette.colours[i]) << '\t' << words[i] << '\n';
        }
        return succeeded();
    }
    std::array<std::string, 4> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = "Colour " + std::to_string(i) + " (" + words[i] + ")";
    }
    const std::vector<std::uint8_t> file = format->write(
        palette.colours, names, "ROM palette at " + modCore::hexNumber(static_cast<std::uint64_t>(*offset), 1));
    if (*outPath == exchange::kStandardStream) {
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return succeeded();
    }
    if (const files::FileResult replaced = files::replaceFile(*outPath, file, files::AtLink::Refuse); !replaced) {
        return failed(files::describe(replaced));
    }
    // A name that does not say the format gets the spelling that reads the
    // file back, so that what was written is never lost to a wrong reading.
    if (const std::string spelling = exchange::paletteSpelling(*format, *outPath, file); spelling != *outPath) {
        out << "The name " << modCore::quoted(*outPath) << " does not say the file's format (" << format->name
            << "); read it back with --palette " << modCore::quoted(spelling) << ".\n";
    }
    return succeeded();
}

}  // namespace

extern const Command kPaletteCommand;
const Command kPaletteCommand = {
    .name = "palette",
    .operands = {{"ROM"}, {"OFFSET"}},
    .options = {{"--out", "FILE", OptionKind::Text}, {"--format", "NAME", OptionKind::Text}},
    .summary = "print or save the four Game Boy Color colours at an offset",
    .details = paletteDetails,
    .run = runPalette,
};

}  // namespace cli::commands

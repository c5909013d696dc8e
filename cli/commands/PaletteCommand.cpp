#include "Command.h"
#include "HelpText.h"

#include "PaletteSource.h"
#include "ImageFile.h"
#include "NumberText.h"
#include "Quoted.h"
#include "SameFile.h"
#include "WholeFile.h"

namespace cli {

namespace {

std::string paletteDetails()
{
    return "Reads the four Game Boy Color colours at byte OFFSET of the ROM (decimal or\n"
           "0x hexadecimal), two bytes each, little-endian: red in bits 0 to 4, green in\n"
           "5 to 9, blue in 10 to 14, bit 15 unused. Each five-bit value c is shown as\n"
           "the eight-bit value c*8 + c/4, so that 31 is 255. Prints one line a colour:\n"
           "the index, a tab, the colour as #RRGGBB, a tab and the two bytes' value as\n"
           "0x and four hexadecimal digits, for example\n"
           "  0\t#FFFFFF\t0x7FFF\n"
           "With --out FILE the colours go to FILE as a GIMP palette instead, which\n"
           "\"--palette FILE\" of export and import reads; FILE is replaced as a whole or\n"
           "not at all, and must not be the ROM; \"-\" prints the GIMP palette on\n"
           "standard output. The ROM is only read.\n";
}

Outcome runPalette(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& offsetText = invocation.operand("OFFSET");
    const std::optional<std::string> outPath = invocation.value("--out");
    const std::string nothingWritten = outPath ? " No palette file was written." : "";

    const std::optional<std::int64_t> offset = offsetFromText(offsetText);
    // A malformed operand is wrong usage, as a malformed SPRITE is.
    if (!offset) {
        return {kExitUsage, "OFFSET must be a byte offset in decimal or 0x and hexadecimal, not " +
                                modCore::quoted(offsetText) + "; nothing was read." + nothingWritten + "\nRun \"" +
                                std::string(kProgram) + " palette --help\" for usage."};
    }
    if (outPath && sameFile(romPath, *outPath)) {
        return outcomeOf(modCore::quoted(*outPath) +
                         " is the ROM itself; the palette must go to another file. The ROM was left as it was.");
    }
    const PaletteRead palette = paletteFromRom(romPath, *offset);
    if (!palette.problem.empty()) {
        return outcomeOf(palette.problem + nothingWritten);
    }

    std::array<std::string, 4> words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = modCore::hexNumber(palette.romWords[i], 4);
    }

    if (!outPath) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            out << i << '\t' << hexColour(palette.colours[i]) << '\t' << words[i] << '\n';
        }
        return outcomeOf({});
    }
    std::array<std::string, 4> names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = "Colour " + std::to_string(i) + " (" + words[i] + ")";
    }
    const std::string text = gimpPaletteText(
        "ROM palette at " + modCore::hexNumber(static_cast<std::uint64_t>(*offset), 1), palette.colours, names);
    if (*outPath == kStandardStream) {
        out << text;
        return outcomeOf({});
    }
    return outcomeOf(files::describe(files::replaceFile(
        *outPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))));
}

}  // namespace

extern const Command kPaletteCommand;
const Command kPaletteCommand = {
    .name = "palette",
    .operands = {{"ROM"}, {"OFFSET"}},
    .options = {{"--out", "FILE", OptionKind::Text}},
    .summary = "print or save the four Game Boy Color colours at an offset",
    .details = paletteDetails,
    .run = runPalette,
};

}  // namespace cli

/*
 * Writes one PNG image into a sprite, or into one frame of it. The palette, the image's size and
 * its pixels are each checked before the ROM is opened for writing, and the first problem ends the
 * run with nothing written. The frames are then joined into one block of bytes for a single write.
 * Checksums are a separate step after that write, unlike in import-all, where they are part of it.
 */
#include "Command.h"

#include "Catalogue.h"
#include "ChecksumReport.h"
#include "FrameImage.h"
#include "PaletteSource.h"
#include "PngFile.h"
#include "Quoted.h"
#include "RomFile.h"
#include "SpriteFrames.h"

#include <vector>

namespace cli {

namespace {

// Begins with a space because it is appended to a finished sentence.
constexpr std::string_view kNothingWritten = " Nothing was written.";

// Empty when the image has the size the command writes; a single frame
// without --frame is told how to write it.
std::string sizeProblem(const Invocation& invocation, int width, int height)
{
    std::string problem = imageSizeProblem(imageInputName(invocation.operand("IN.png")), width, height, invocation.frame);
    if (!problem.empty() && !invocation.frame && width == kFrameSide && height == kFrameSide) {
        // Inserting at size() - 1 puts the hint before the message's last character, so that its
        // closing punctuation stays last.
        problem.insert(problem.size() - 1, " (a single 16x16 frame needs --frame K)");
    }
    return problem;
}

std::string importDetails()
{
    return "Writes a 16x96 image into all six frames of catalogue entry SPRITE\n"
           "(0 to " + std::to_string(rom::catalogue().size() - 1) +
           "), or with --frame K (0 to 5) a 16x16 image into frame K, in place;\n"
           "\"-\" reads the image from standard input.\n"
           "Each pixel is read as it looks: one of the display colours #FFFFFF, #FFC080,\n"
           "#FF0000, #000000 (indices 0 to 3), one of the greys #FFFFFF, #AAAAAA,\n"
           "#555555, #000000 (brightest is 0), or fully transparent (index 0), whatever\n"
           "the order of the image's palette. Only a palette image whose pixels use\n"
           "other colours is read by palette index, 0 to 3 being the colour index.\n" +
           paletteHelp() +
           "Then each pixel must be one of the palette's four colours or fully\n"
           "transparent (index 0), whatever the order of the image's palette, and no\n"
           "pixel is read by its palette index. A palette whose four colours are not all\n"
           "different is refused, since its pixels could not be told apart.\n"
           "Anything else is refused with the first pixel that cannot be taken, and\n"
           "nothing is written; otherwise exactly the sprite's or frame's bytes change,\n"
           "flushed before success.\n"
           "--fix-checksum then writes the header and global checksums as fix-checksum\n"
           "does, and prints what it changed.\n";
}

std::string runImport(const Invocation& invocation, std::ostream& out)
{
    // The ROM's path is passed along because a rom:OFFSET palette is read from the same ROM that
    // the image goes into.
    const ColourRuleChoice colours = colourRuleOf(invocation, invocation.operand("ROM"), PaletteUse::Reading);
    if (!colours.problem.empty()) {
        return colours.problem + std::string(kNothingWritten);
    }
    // The size check goes in as a callback, so a wrong size comes back in png.problem like a
    // damaged file does.
    const PngRead png = readPng(invocation.operand("IN.png"),
                                [&invocation](int width, int height) { return sizeProblem(invocation, width, height); });
    if (!png.problem.empty()) {
        return png.problem + std::string(kNothingWritten);
    }
    const ImageFrames image = framesFromImage(png.image, colours.rule);
    if (!image.refusal.empty()) {
        // The refusal is a bare phrase, so the image's name and the full stop are added here.
        return imageInputName(invocation.operand("IN.png")) + ": " + image.refusal + "." + std::string(kNothingWritten);
    }

    // One transfer for all the frames, so that the ROM takes the whole
    // sprite or none of it.
    std::vector<std::uint8_t> bytes;
    for (const modCore::SpriteFrame& frame : image.frames) {
        const auto frameBytes = frame.toBytes();
        bytes.insert(bytes.end(), frameBytes.begin(), frameBytes.end());
    }
    // The same --frame choice decided which image size was accepted, so the offset found here fits
    // the number of bytes collected: one frame with the option, six without.
    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    const rom::RomResult result = rom::writeBytes(invocation.operand("ROM"), frames.offset(), bytes);
    if (!result) {
        return romProblem(result, frames) + " " + rom::fileStateAfter(result);
    }
    if (invocation.has("--fix-checksum")) {
        // Reached only once the sprite's bytes are in the ROM. A problem returned from here
        // therefore does not mean that the import was undone, and the text must not be given the
        // nothing-written ending.
        return fixChecksumsAfterImport(invocation.operand("ROM"), out);
    }
    return {};
}

}  // namespace

extern const Command kImportCommand;
const Command kImportCommand = {
    .name = "import",
    .operands = {{"ROM"}, {"SPRITE", OperandKind::Sprite}, {"IN.png"}},
    .options = {{"--frame", "K", OptionKind::Frame}, kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write a PNG image's pixels into the ROM",
    .details = importDetails,
    .run = [](const Invocation& invocation, std::ostream& out) { return outcomeOf(runImport(invocation, out)); },
};

}  // namespace cli

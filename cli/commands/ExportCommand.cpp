/*
 * Copies one sprite, or a single frame of it, out of a ROM into an image file or onto standard
 * output. runExport turns away wrong options and unusable outputs first, then settles the colours,
 * reads just the bytes of the wanted frames, decodes them and hands the finished picture to the
 * image writer. Each step returns an Outcome as soon as it fails, so the writer, which comes last,
 * is reached only when everything before it succeeded. The command table at the end ties the
 * options, the help text and runExport together.
 */
#include "cli/Command.h"

#include "cli/DelayOption.h"
#include "cli/PaletteOption.h"
#include "cli/SameFile.h"
#include "cli/ScaleOption.h"
#include "core/Quoted.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFrames.h"
#include "formats/image/ImageFormats.h"
#include "formats/image/Scaling.h"
#include "rom/Catalogue.h"
#include "rom/RomImage.h"

#include <span>
#include <vector>

namespace cli::commands {

namespace {

std::string exportDetails()
{
    // The highest index is worked out from the catalogue, so this range follows it when entries
    // are added. The frame range and the pixel sizes are plain text and must be kept in step by
    // hand.
    return "Writes the six frames of catalogue entry SPRITE (0 to " + std::to_string(rom::catalogue().size() - 1) +
           ") as one 16x96\n"
           "image, frame 0 at the top; with --frame K (0 to 5) only that frame, 16x16.\n"
           "The image has a palette of four colours, the editor's default display\n"
           "colours, and each pixel's value is its two-bit colour index:\n"
           "  0 #FFFFFF  1 #FFC080  2 #FF0000  3 #000000\n" +
           scaleHelp() + paletteHelp() +
           "Any four colours may be written; to import the image again with the same\n"
           "--palette, they must all differ.\n"
           "OUT.png ending in .aseprite or .ase gives an Aseprite file instead, for the\n"
           "pixel-art editor of that name: an indexed sprite of the frames, each 16x16\n"
           "(times --scale), one layer, the four colours as its palette with index 0\n"
           "first, and a tag named after the sprite over all its frames. Each frame\n"
           "lasts " + std::to_string(kDefaultDelayMs) + " ms, or --delay MS (1 to 65535); a PNG keeps no delay.\n"
           "The ROM is only read. OUT.png is replaced as a whole or not at all: the\n"
           "image goes to a new file beside it, is flushed to the disk and then takes\n"
           "its name, keeping its permissions; on any failure the earlier file stays as\n"
           "it was. OUT.png must be a regular file or not exist yet: a symbolic link\n"
           "is refused, dangling or not, since no file is written through a link, and\n"
           "it is left as it is with what it names. \"-\" writes the image to standard\n"
           "output.\n";
}

Outcome runExport(const Invocation& invocation, std::ostream&)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& imagePath = invocation.operand("OUT.png");
    const formats::image::ImageFormat& format =
        formats::image::imageFormatFor(imagePath == exchange::kStandardStream ? "" : imagePath);
    // A delay the format cannot keep is wrong usage, as preview has it.
    if (std::string problem = delayProblem(invocation, format.delayRefusal, format.name); !problem.empty()) {
        return usageError(std::move(problem));
    }
    // This comes before the comparison with the ROM, so a link that leads to the ROM is refused as
    // a link.
    if (std::string problem = linkAsOutput(imagePath); !problem.empty()) {
        return failed(problem);
    }
    // Replacing the ROM with the image would lose the ROM, which an export
    // must never change.
    if (imagePath != exchange::kStandardStream && sameFile(romPath, imagePath)) {
        return failed(modCore::quoted(imagePath) +
                      " is the ROM itself; the image must go to another file. The ROM was left as it was.");
    }

    // Writing lets the palette repeat a colour, which Reading in the import command refuses: a
    // repeated colour can be drawn but not told apart again.
    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Writing);
    if (!colours.problem.empty()) {
        return failed(colours.problem + " No image was written.");
    }

    // Without --frame this covers all six frames of the sprite, with it only the one; either way
    // it is one unbroken stretch of the ROM, so a single read fetches it.
    const exchange::SpriteFrames frames = exchange::spriteFrames(invocation.sprite, invocation.frame);
    std::vector<std::uint8_t> bytes(frames.byteCount());
    const files::FileResult result = rom::readRomBytes(romPath, frames.offset(), bytes);
    if (!result) {
        return failed(exchange::romProblem(result, frames) + " No image was written.");
    }

    std::vector<modCore::SpriteFrame> decoded;
    // Each span has a fixed length, so the byte count must be a whole multiple of kFrameBytes or
    // the last one would reach past the buffer. For a whole sprite the loop runs six times, from 0
    // to 5 * kFrameBytes.
    for (std::size_t at = 0; at < bytes.size(); at += modCore::kFrameBytes) {
        decoded.push_back(modCore::SpriteFrame::fromBytes(
            std::span<const std::uint8_t, modCore::kFrameBytes>(bytes.data() + at, modCore::kFrameBytes)));
    }
    // The catalogue index is not checked here: invocation.sprite must already lie between 0 and
    // the catalogue's size less one.
    const formats::image::FrameDetails details{frames.frameCount, delayOf(invocation),
                                               std::string(rom::catalogue()[static_cast<std::size_t>(invocation.sprite)].label)};
    if (std::string problem = exchange::writeImageFile(
            imagePath, formats::image::scaledUp(exchange::framesToImage(decoded, colours.rule), scaleOf(invocation)), details);
        !problem.empty()) {
        return failed(std::move(problem));
    }
    // No success line is printed: with "-" standard output carries the image, and text there would
    // be mixed into it.
    return succeeded();
}

}  // namespace

// A const object at namespace scope is private to its source file in C++; this extern declaration
// ahead of the definition is what lets other files refer to the command.
extern const Command kExportCommand;
const Command kExportCommand = {
    .name = "export",
    .operands = {{"ROM"}, {"SPRITE", OperandKind::Sprite}, {"OUT.png"}},
    .options = {{"--frame", "K", OptionKind::Frame}, kPaletteOption, kScaleOption, kDelayOption},
    .summary = "write a sprite's frames as a PNG image or an Aseprite file",
    .details = exportDetails,
    .run = runExport,
};

}  // namespace cli::commands

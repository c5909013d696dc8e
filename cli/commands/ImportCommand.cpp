/*
 * Puts an image's pixels into one sprite, or a single frame of it, in a ROM. runImport reads the
 * image, checks it and turns it into ROM bytes before it takes the ROM lock, so a refused image
 * leads to no write. Two ways then part: a plain import overwrites just the frames' bytes in
 * place, while --fix-checksum goes through importWithChecksums, which builds the whole new ROM in
 * memory and replaces the file with it. The lock is taken in runImport ahead of that choice and
 * serves both ways.
 */
#include "cli/Command.h"

#include "cli/ImageFilesHelp.h"
#include "cli/PaletteOption.h"
#include "core/Quoted.h"
#include "exchange/ChecksumReport.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFrames.h"
#include "files/WholeFile.h"
#include "rom/Catalogue.h"
#include "rom/ChecksumFix.h"
#include "rom/RomFile.h"
#include "rom/RomHeader.h"
#include "rom/RomImage.h"
#include "rom/RomLock.h"

#include <algorithm>
#include <vector>

namespace cli::commands {

namespace {

// Starts with a space because it is appended straight after a finished sentence.
constexpr std::string_view kNothingWritten = " Nothing was written.";

// Empty when the image has the size the command writes; a single frame
// without --frame is told how to write it.
std::string sizeProblem(const Invocation& invocation, int width, int height)
{
    std::string problem = exchange::scaledSizeProblem(exchange::imageInputName(invocation.operand("IN.png")), width, height, invocation.frame);
    if (!problem.empty() && !invocation.frame && width == exchange::kFrameSide && height == exchange::kFrameSide) {
        // The hint goes in ahead of the last character, so the message keeps its closing mark. The
        // position needs a message that is not empty, which the condition above makes sure of. An
        // enlarged single frame, such as 32x32, gets no hint.
        problem.insert(problem.size() - 1, " (a single 16x16 frame needs --frame K)");
    }
    return problem;
}

// The frames and the checksums they call for go in as one new ROM, written
// whole beside the old one and renamed over it, so that a run killed
// half-way leaves the ROM wholly old or wholly new.
Outcome importWithChecksums(const std::string& romPath, const exchange::SpriteFrames& frames,
                            std::span<const std::uint8_t> bytes, std::ostream& out)
{
    files::Bytes image;
    // The ROM is read only now, with the caller's lock already held, so the bytes compared and
    // replaced below include what an earlier run holding that lock wrote.
    if (const files::FileResult read = rom::readRomImage(romPath, image); !read) {
        return failed(files::describe(read) + std::string(kNothingWritten));
    }
    // The end is one past the last byte: frames at offset 1000 that take 384 bytes end at 1384, so
    // a ROM of 1384 bytes passes and one of 1383 is refused.
    const std::int64_t end = frames.offset() + static_cast<std::int64_t>(bytes.size());
    if (end > static_cast<std::int64_t>(image.size())) {
        // The result is filled in by hand because no file call failed here; it lets romProblem
        // word this refusal as it does for a plain import.
        files::FileResult outside;
        outside.fault = files::FileFault::OutOfRange;
        outside.path = romPath;
        outside.inPlace = true;
        outside.offset = frames.offset();
        outside.length = static_cast<std::int64_t>(bytes.size());
        outside.fileSize = static_cast<std::int64_t>(image.size());
        return failed(exchange::romProblem(outside, frames) + std::string(kNothingWritten));
    }
    // Every catalogue frame lies after the header, so a ROM that holds the
    // frames holds the header too.
    files::Bytes changed = image;
    // The copy checks no bounds itself and relies on the test above. It must come before
    // setChecksums, since the checksums have to count the new frames.
    std::copy(bytes.begin(), bytes.end(), changed.begin() + frames.offset());
    rom::header::setChecksums(changed);
    // The whole ROMs are compared, so frames that match the ROM already still lead to a write when
    // a stored checksum was wrong.
    if (changed != image) {
        const files::FileResult replaced = files::replaceFile(romPath, changed, files::AtLink::WriteTarget);
        if (!replaced) {
            // Unlike the returns above, this one does not add that nothing was written: the write
            // itself failed, and its own description has to say how that ended.
            return failed(files::describe(replaced));
        }
    }
    const std::string written =
        changed == image ? "Nothing was written to " + modCore::quoted(romPath) + "."
                         : modCore::quoted(romPath) + " was written: the new frames and the checksums they call for.";
    // The old values come from image, which is why it is kept unchanged beside the edited copy.
    out << exchange::checksumReport(rom::header::storedHeaderChecksum(image), rom::header::storedHeaderChecksum(changed),
                          rom::header::storedGlobalChecksum(image), rom::header::storedGlobalChecksum(changed),
                          rom::differingChecksumBytes(image, changed));
    return succeeded(written);
}

std::string importDetails()
{
    // The text after paletteHelp() opens with "Then each pixel" and carries on from its last
    // words, so the order of these pieces matters.
    return "Writes a 16x96 image into all six frames of catalogue entry SPRITE\n"
           "(0 to " + std::to_string(rom::catalogue().size() - 1) +
           "), or with --frame K (0 to 5) a 16x16 image into frame K, in place;\n"
           "\"-\" reads the image from standard input.\n"
           "An image enlarged 2 to 16 times, as export --scale writes it (32x192 for a\n"
           "whole sprite at 2), is read back one pixel a block: every N x N block must\n"
           "be one value, and the first that is not is refused with its place.\n"
           "Each pixel is read as it looks: one of the display colours #FFFFFF, #FFC080,\n"
           "#FF0000, #000000 (indices 0 to 3), one of the greys #FFFFFF, #AAAAAA,\n"
           "#555555, #000000 (brightest is 0), or fully transparent (index 0), whatever\n"
           "the order of the image's palette. Only a palette image whose pixels use\n"
           "other colours is read by palette index, 0 to 3 being the colour index.\n" +
           asepriteReadingHelp() +
           paletteHelp() +
           "Then each pixel must be one of the palette's four colours or fully\n"
           "transparent (index 0), whatever the order of the image's palette, and no\n"
           "pixel is read by its palette index. A palette whose four colours are not all\n"
           "different is refused, since its pixels could not be told apart.\n"
           "Anything else is refused with the first pixel that cannot be taken, and\n"
           "nothing is written; otherwise exactly the sprite's or frame's bytes change,\n"
           "flushed before success.\n"
           "--fix-checksum also writes the header and global checksums that the new\n"
           "frames call for, and prints what it changed: the new ROM is then written\n"
           "whole beside the old one, flushed and renamed over it, so that it holds\n"
           "the old bytes or all of the new ones even when the command is killed.\n"
           "While it reads and writes the ROM, the command holds a lock on it; another\n"
           "run that writes the same ROM waits for it.\n";
}

Outcome runImport(const Invocation& invocation, std::ostream& out)
{
    // The palette is settled before the image is opened, so a bad one is refused without reading
    // standard input.
    const ColourRuleChoice colours = colourRuleOf(invocation, invocation.operand("ROM"), PaletteUse::Reading);
    if (!colours.problem.empty()) {
        return failed(colours.problem + std::string(kNothingWritten));
    }
    // The size check is handed in as a callback, so a wrong size comes back as a refusal of the
    // read, like other images that cannot be taken.
    const formats::image::ImageRead png = exchange::readImageFile(
        invocation.operand("IN.png"), [&invocation](int width, int height) { return sizeProblem(invocation, width, height); },
        invocation.frame);
    if (!png.ok()) {
        return failed(png.refusal.text() + std::string(kNothingWritten));
    }
    const exchange::ImageFrames image = framesFromScaledImage(png.image, colours.rule);
    if (!image.refusal.empty()) {
        return failed(exchange::imageInputName(invocation.operand("IN.png")) + ": " + image.refusal + "." + std::string(kNothingWritten));
    }

    // The frames are joined in image order into one run, which must be as long as the stretch of
    // ROM it replaces. The size check sees to that: six frames without --frame, one with it.
    std::vector<std::uint8_t> bytes;
    for (const modCore::SpriteFrame& frame : image.frames) {
        const auto frameBytes = frame.toBytes();
        bytes.insert(bytes.end(), frameBytes.begin(), frameBytes.end());
    }
    const std::string& romPath = invocation.operand("ROM");
    const exchange::SpriteFrames frames = exchange::spriteFrames(invocation.sprite, invocation.frame);
    // Declared at function level so that it lasts through either way of writing. It is taken after
    // the image has been read, so a slow standard input keeps no other run waiting for the ROM.
    rom::RomLock lock;
    if (const files::FileResult locked = rom::lockRom(romPath, lock); !locked) {
        return failed(files::describe(locked) + std::string(kNothingWritten));
    }
    if (invocation.has("--fix-checksum")) {
        return importWithChecksums(romPath, frames, bytes, out);
    }
    // One transfer for all the frames, so that the ROM takes the whole
    // sprite or none of it.
    const files::FileResult result = rom::writeRomBytes(romPath, frames.offset(), bytes);
    if (!result) {
        // This write goes into the ROM in place, so the message takes the file's state from the
        // result instead of claiming that nothing was written.
        return failed(exchange::romProblem(result, frames) + " " + rom::fileStateAfter(result));
    }
    return succeeded();
}

}  // namespace

extern const Command kImportCommand;
const Command kImportCommand = {
    .name = "import",
    .operands = {{"ROM"}, {"SPRITE", OperandKind::Sprite}, {"IN.png"}},
    .options = {{"--frame", "K", OptionKind::Frame}, kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write a PNG image's or an Aseprite file's pixels into the ROM",
    .details = importDetails,
    .run = runImport,
};

}  // namespace cli::commands

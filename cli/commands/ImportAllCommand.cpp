#include "cli/Command.h"

#include "cli/PaletteOption.h"
#include "core/Quoted.h"
#include "exchange/ChecksumReport.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/ImageSprites.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFolder.h"
#include "files/FolderLock.h"
#include "files/WholeFile.h"
#include "rom/Catalogue.h"
#include "rom/ChecksumFix.h"
#include "rom/FrameMath.h"
#include "rom/RomHeader.h"
#include "rom/RomImage.h"
#include "rom/RomLock.h"

#include <algorithm>
#include <vector>

namespace cli::commands {

namespace {

namespace header = rom::header;

// The sprite's frames as the image shows them, or in problem why it cannot be taken.
std::vector<modCore::SpriteFrame> imageFrames(const std::string& path, const exchange::ColourRule& rule, std::string& problem)
{
    const formats::image::ImageRead png = exchange::readImageFile(path, [&path](int width, int height) {
        return exchange::scaledSizeProblem(modCore::quoted(path), width, height, std::nullopt);
    });
    if (!png.problem.empty()) {
        problem = png.problem;
        return {};
    }
    exchange::ImageFrames image = framesFromScaledImage(png.image, rule);
    if (!image.refusal.empty()) {
        problem = modCore::quoted(path) + ": " + image.refusal + ".";
        return {};
    }
    return std::move(image.frames);
}

std::string frameCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

std::string importAllDetails()
{
    return "Reads a folder that export-all wrote, after its images were edited, and\n"
           "writes the sprites back into the ROM. The manifest, " + std::string(exchange::kManifestName) +
           ",\n"
           "names the images; a line may be taken out to leave that sprite alone.\n"
           "Every image is read and checked first, as import checks one (16x96, each\n"
           "pixel read by its colour as import reads it, an enlarged image block by\n"
           "block), and when any is refused,\n"
           "every refusal is shown and nothing is written. Every file of the folder\n"
           "must be a regular file: a link, FIFO or device is refused unopened. Only\n"
           "the frames that differ from the ROM change, and either all of them go in\n"
           "or none does, even when the command is killed: the new ROM is written\n"
           "whole beside the old one, flushed, and renamed over it, keeping its\n"
           "permissions and owner (a link stays a link). Nothing is written when no\n"
           "frame differs. While it reads and writes the ROM, the command holds a\n"
           "lock on it; another run that writes the same ROM waits for it, then reads\n"
           "the ROM afresh; it reads the folder once no export-all is filling it.\n"
           "Prints how many frames changed.\n"
           "--fix-checksum also writes the header and global checksums that the new\n"
           "ROM calls for, as part of the same write.\n" +
           paletteHelp() +
           "On import the palette's four colours must all differ, and no pixel is read\n"
           "by palette index. Without --palette, the images are read in the palette\n"
           "that export-all recorded in the manifest, if any.\n";
}

// The rule the images are read by: --palette when given, else the palette
// the manifest records, else the default colours.
ColourRuleChoice readingRule(const Invocation& invocation, const std::string& romPath, const exchange::Manifest& manifest)
{
    if (!invocation.value(kPaletteOption.name) && manifest.palette) {
        return {exchange::ColourRule(*manifest.palette), {}};
    }
    return colourRuleOf(invocation, romPath, PaletteUse::Reading);
}

std::string runImportAll(const Invocation& invocation, std::ostream& out, std::string& written)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& folder = invocation.operand("DIR");
    const std::string nothingWritten = " Nothing was written to " + modCore::quoted(romPath) + ".";
    // The folder is read under its lock, so that an export-all filling it
    // meanwhile is not read half old, half new. A folder that cannot be read
    // at all is told as the manifest's reader tells it.
    files::FolderLock folderLock;
    const std::string unlocked =
        files::lockFolder(folder, files::FolderUse::Reading, folderLock, invocation.folderLockWait);
    const exchange::Manifest manifest = exchange::readManifest(folder);
    if (!manifest.problem.empty()) {
        return manifest.problem + nothingWritten;
    }
    if (!unlocked.empty()) {
        return unlocked + nothingWritten;
    }
    const ColourRuleChoice colours = readingRule(invocation, romPath, manifest);
    if (!colours.problem.empty()) {
        return colours.problem + nothingWritten;
    }

    // Every image is read before anything is written, and every refusal shown.
    std::vector<std::vector<modCore::SpriteFrame>> newFrames;
    std::string refusals;
    std::size_t refused = 0;
    for (const exchange::ManifestEntry& entry : manifest.entries) {
        const std::string path = exchange::inFolder(folder, entry.file);
        std::string problem = exchange::folderFileProblem(path);
        if (problem.empty()) {
            newFrames.push_back(imageFrames(path, colours.rule, problem));
        }
        if (!problem.empty()) {
            if (refused++ > 0) {
                refusals += '\n';
            }
            refusals += problem;
        }
    }
    if (refused > 0) {
        if (refused > 1) {
            refusals += '\n';
            refusals += std::to_string(refused);
            refusals += " images were refused.";
        }
        return refusals + nothingWritten;
    }

    // The ROM is read under the lock, so that another run's write cannot
    // fall between this read and this write.
    rom::RomLock lock;
    if (std::string problem = rom::lockRom(romPath, lock); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    files::Bytes image;
    if (std::string problem = rom::readRomImage(romPath, image); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    std::vector<int> sprites;
    for (const exchange::ManifestEntry& entry : manifest.entries) {
        sprites.push_back(entry.sprite);
    }
    if (std::string problem = exchange::spritesOutside(romPath, image, sprites); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    const bool fixChecksums = invocation.has("--fix-checksum");
    if (fixChecksums) {
        if (std::string problem = rom::headerProblem(romPath, image); !problem.empty()) {
            return problem + " Nothing was written.";
        }
    }

    files::Bytes changed = image;
    std::size_t changedFrames = 0;
    std::size_t changedSprites = 0;
    for (std::size_t e = 0; e < manifest.entries.size(); ++e) {
        const std::int32_t base = rom::catalogue()[static_cast<std::size_t>(manifest.entries[e].sprite)].baseOffset;
        const std::size_t framesBefore = changedFrames;
        for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
            const auto bytes = newFrames[e][static_cast<std::size_t>(frame)].toBytes();
            const auto at = changed.begin() + rom::frameOffset(base, frame);
            if (!std::equal(bytes.begin(), bytes.end(), at)) {
                std::copy(bytes.begin(), bytes.end(), at);
                ++changedFrames;
            }
        }
        changedSprites += changedFrames > framesBefore ? 1 : 0;
    }
    if (fixChecksums) {
        header::setChecksums(changed);
    }
    const std::size_t checksumBytes = fixChecksums ? rom::differingChecksumBytes(image, changed) : 0;

    // The whole new ROM goes beside the old one and is renamed over it, so
    // that whenever this process dies the ROM is wholly old or wholly new.
    if (changed != image) {
        const files::WholeFileResult replaced = files::replaceFile(romPath, changed, files::AtLink::WriteTarget);
        if (!replaced) {
            return files::describe(replaced) +
                   (files::newFileInPlace(replaced) ? " Every changed frame is in the new ROM." : std::string());
        }
    }
    written = changed == image ? "Nothing was written to " + modCore::quoted(romPath) + "."
                               : modCore::quoted(romPath) + " was written: " + frameCountText(changedFrames) +
                                     " changed" + (checksumBytes > 0 ? ", and its checksums were fixed." : ".");
    out << frameCountText(changedFrames) << " changed in " << changedSprites
        << (changedSprites == 1 ? " sprite" : " sprites") << " of " << manifest.entries.size() << ".\n";
    if (fixChecksums) {
        out << exchange::checksumReport(header::storedHeaderChecksum(image), header::storedHeaderChecksum(changed),
                              header::storedGlobalChecksum(image), header::storedGlobalChecksum(changed),
                              checksumBytes);
    }
    return {};
}

}  // namespace

extern const Command kImportAllCommand;
const Command kImportAllCommand = {
    .name = "import-all",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write a folder of sprite images back into the ROM, all or nothing",
    .details = importAllDetails,
    .run =
        [](const Invocation& invocation, std::ostream& out) {
            std::string written;
            std::string problem = runImportAll(invocation, out, written);
            return outcomeOf(std::move(problem), std::move(written));
        },
};

}  // namespace cli::commands

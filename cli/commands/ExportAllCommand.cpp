#include "Command.h"

#include "Catalogue.h"
#include "FolderLock.h"
#include "FrameImage.h"
#include "ImageSprites.h"
#include "PaletteSource.h"
#include "ImageFile.h"
#include "Quoted.h"
#include "RomImage.h"
#include "SameFile.h"
#include "ScaledImages.h"
#include "Scaling.h"
#include "SpriteFolder.h"
#include "WholeFile.h"

#include <filesystem>
#include <numeric>
#include <optional>
#include <system_error>
#include <vector>

namespace cli {

namespace {

std::string exportAllDetails()
{
    return "Writes every catalogue entry's six frames into the folder DIR, one 16x96\n"
           "image per entry as export writes it, named by index and label so that the\n"
           "names sort in catalogue order (00-hero-walking.png, 01-hero-bicycle.png,\n"
           "...), and a manifest, " + std::string(kManifestName) +
           ", with one line per entry: the index, the base\n"
           "offset, the label and the file name, separated by tabs. import-all reads\n"
           "the folder back. DIR is made if it is missing. Each file is replaced as a\n"
           "whole, one after another, as export replaces its image; the manifest comes\n"
           "last, and records the palette when --palette is given, so that import-all\n"
           "reads the images in it. The folder is flushed to storage once, after the\n"
           "manifest, and the files are reported written only then. A link, FIFO,\n"
           "device or socket in the place of one of the files is refused before\n"
           "anything is written. While it fills the folder, the command holds a lock\n"
           "on it; another export-all into it, or an import-all from it, waits for it.\n"
           "The ROM is only read.\n" +
           scaleHelp() + paletteHelp();
}

// Empty when folder is a folder, made now if it was missing, with any
// missing folder above it. The entry of each folder made is flushed in the
// folder that holds it before anything is written into it, so that a crash
// cannot take away the folder of files reported written.
std::string makeFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) {
        return {};
    }
    if (std::filesystem::exists(status)) {
        return modCore::quoted(folder) + " is not a folder. Nothing was written.";
    }
    // The folders that are missing, the outermost first.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path level = std::filesystem::path(folder).lexically_normal();
    if (!level.has_filename()) {
        level = level.parent_path();
    }
    for (; !level.empty() && !std::filesystem::exists(std::filesystem::symlink_status(level, error));
         level = level.parent_path()) {
        missing.insert(missing.begin(), level);
    }
    if (!std::filesystem::create_directories(folder, error) && error) {
        return modCore::quoted(folder) + " cannot be made: " + error.message() + ". Nothing was written.";
    }
    for (const std::filesystem::path& made : missing) {
        const std::string holder = made.has_parent_path() ? made.parent_path().string() : std::string(".");
        if (const files::WholeFileResult flushed = files::flushFolder(holder); !flushed) {
            return modCore::quoted(folder) + " was made, but the folder that holds " +
                   (made == missing.back() ? "it" : modCore::quoted(made.string())) + " " +
                   files::folderFlushClause(flushed) +
                   (files::folderEntriesMayBeLost(flushed) ? ", so after a crash it may be gone." : ".") +
                   " Nothing was written.";
        }
    }
    return {};
}

// The folder's entries flushed to the storage device: empty when they are,
// else the clause that says which call failed and, where the flush itself
// failed, that lost names what may not outlive a crash.
std::string folderNotFlushed(const std::string& folder, const std::string& lost)
{
    const files::WholeFileResult flushed = files::flushFolder(folder);
    if (flushed) {
        return {};
    }
    return ", but the folder " + files::folderFlushClause(flushed) +
           (files::folderEntriesMayBeLost(flushed) ? ", so after a crash " + lost + " may not be kept" : "");
}

// What the files before the one that failed hold, once the folder is flushed
// so that they are kept; the failed one's own message says what became of it.
std::string writtenSoFar(std::size_t count, const std::string& folder)
{
    if (count == 0) {
        return " No image before it was written, and no manifest.";
    }
    const std::string images = count == 1 ? "the image of sprite 0 was" : "the images of sprites 0 to " +
                                                                          std::to_string(count - 1) + " were";
    return " Before it, " + images + " written to " + modCore::quoted(folder) +
           folderNotFlushed(folder, count == 1 ? "it" : "they") +
           "; no later image and no manifest was.";
}

// Every file the folder is to hold, refused before anything is written when
// one is a link, FIFO or other file that is not a regular file: the images
// are written only into the folder itself, never through a name in it.
std::string unsafeNames(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        paths.push_back(inFolder(folder, spriteFileName(entry)));
    }
    paths.push_back(inFolder(folder, kManifestName));
    std::string problems;
    for (const std::string& path : paths) {
        if (std::string problem = folderFileProblem(path); !problem.empty()) {
            problems += (problems.empty() ? "" : "\n") + problem;
        }
    }
    return problems.empty() ? problems : problems + " Nothing was written.";
}

std::string runExportAll(const Invocation& invocation, std::ostream& out, std::string& written)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& folder = invocation.operand("DIR");
    files::Bytes image;
    if (std::string problem = rom::readRomImage(romPath, image); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Writing);
    if (!colours.problem.empty()) {
        return colours.problem + " Nothing was written.";
    }
    std::vector<int> sprites(rom::catalogue().size());
    std::iota(sprites.begin(), sprites.end(), 0);
    if (std::string problem = spritesOutside(romPath, image, sprites); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    if (std::string problem = makeFolder(folder); !problem.empty()) {
        return problem;
    }
    // One job at a time fills the folder, and none reads it meanwhile.
    files::FolderLock folderLock;
    if (std::string problem = files::lockFolder(folder, files::FolderUse::Writing, folderLock); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    if (std::string problem = unsafeNames(folder); !problem.empty()) {
        return problem;
    }

    // The folder is read once for what killed runs left, and flushed once,
    // after the last file, not after each.
    files::ReplacementJob job;
    std::size_t images = 0;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        const std::string path = inFolder(folder, spriteFileName(entry));
        // Replacing the ROM with an image would lose the ROM.
        if (sameFile(romPath, path)) {
            return modCore::quoted(path) + " is the ROM itself; the images must go to another folder." +
                   writtenSoFar(images, folder) + " The ROM was left as it was.";
        }
        const std::vector<modCore::SpriteFrame> frames = spriteFramesOf(image, entry.index);
        const formats::Image enlarged = formats::scaledUp(framesToImage(frames, colours.rule), scaleOf(invocation));
        if (std::string problem = writeImageFile(path, enlarged, &job); !problem.empty()) {
            return problem + writtenSoFar(images, folder);
        }
        ++images;
    }

    const std::string manifestPath = inFolder(folder, kManifestName);
    if (sameFile(romPath, manifestPath)) {
        return modCore::quoted(manifestPath) + " is the ROM itself; the manifest must go to another folder." +
               writtenSoFar(images, folder) + " The ROM was left as it was.";
    }
    std::optional<FourColours> palette;
    if (colours.rule.hasPalette()) {
        const std::vector<formats::Argb> table = colours.rule.colourTable();
        palette = FourColours{table[0], table[1], table[2], table[3]};
    }
    const std::string manifest = manifestText(palette);
    const files::WholeFileResult result =
        job.replace(manifestPath, std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()),
                    files::AtLink::WriteTarget);
    if (!result) {
        const std::string notFlushed = folderNotFlushed(folder, "the images");
        return files::describe(result) + (notFlushed.empty() ? " Every image was written."
                                                             : " Every image was written to " + modCore::quoted(folder) +
                                                                   notFlushed + ".");
    }
    if (const std::string notFlushed = folderNotFlushed(folder, "the images and the manifest"); !notFlushed.empty()) {
        return "The " + std::to_string(images) + " images and " + std::string(kManifestName) + " were written to " +
               modCore::quoted(folder) + notFlushed + ".";
    }
    written = std::to_string(images) + " images and " + std::string(kManifestName) + " were written to " +
              modCore::quoted(folder) + ".";
    out << images << " images and " << kManifestName << " written to " << modCore::quoted(folder) << ".\n";
    return {};
}

}  // namespace

extern const Command kExportAllCommand;
const Command kExportAllCommand = {
    .name = "export-all",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, kScaleOption},
    .summary = "write every sprite as a PNG image into a folder, with a manifest",
    .details = exportAllDetails,
    .run =
        [](const Invocation& invocation, std::ostream& out) {
            std::string written;
            std::string problem = runExportAll(invocation, out, written);
            return outcomeOf(std::move(problem), std::move(written));
        },
};

}  // namespace cli

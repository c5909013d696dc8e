#include "cli/Command.h"

#include "cli/DelayOption.h"
#include "cli/PaletteOption.h"
#include "cli/SameFile.h"
#include "cli/ScaleOption.h"
#include "core/Quoted.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/ImageSprites.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFolder.h"
#include "files/FileIo.h"
#include "files/FolderLock.h"
#include "files/WholeFile.h"
#include "formats/image/ImageFormats.h"
#include "formats/image/Scaling.h"
#include "rom/Catalogue.h"
#include "rom/RomImage.h"

#include <filesystem>
#include <numeric>
#include <optional>
#include <system_error>
#include <vector>

namespace cli::commands {

namespace {

std::string exportAllDetails()
{
    return "Writes every catalogue entry's six frames into the folder DIR, one 16x96\n"
           "image per entry as export writes it, named by index and label so that the\n"
           "names sort in catalogue order (00-hero-walking.png, 01-hero-bicycle.png,\n"
           "...), and a manifest, " + std::string(exchange::kManifestName) +
           ", with one line per entry: the index, the base\n"
           "offset, the label and the file name, separated by tabs. import-all reads\n"
           "the folder back. DIR is made if it is missing, and each folder made is\n"
           "removed again if the command fails before any file goes into it. Each file\n"
           "is replaced as a whole, one after another, as export replaces its image;\n"
           "the manifest comes last, and records the palette when --palette is given,\n"
           "so that import-all reads the images in it. The folder is flushed to\n"
           "storage once, after the manifest, and the files are reported written only\n"
           "then. A link, FIFO, device or socket in the place of one of the files is\n"
           "refused before anything is written. While it fills the folder, the command\n"
           "holds a lock on it; another export-all into it, or an import-all from it,\n"
           "waits for it.\n"
           "The ROM is only read.\n"
           "--format FORMAT (" + formats::image::imageFormatNames() + ") gives the images' format, PNG without it;\n"
           "with --format aseprite each is an Aseprite file, 00-hero-walking.aseprite,\n"
           "as export writes one, and the manifest names those files. Each frame lasts\n" +
           std::to_string(kDefaultDelayMs) + " ms, or --delay MS (1 to 65535); a PNG keeps no delay.\n" +
           scaleHelp() + paletteHelp();
}

std::string formatCheck(std::string_view value)
{
    return formats::image::imageFormatNamed(value) != nullptr
               ? std::string()
               : "--format must be " + formats::image::imageFormatNames() + ", not " + modCore::quoted(value);
}

constexpr Option kImageFormatOption = {"--format", "FORMAT", OptionKind::Text, formatCheck};

// The format --format names, PNG without it.
const formats::image::ImageFormat& imageFormatOf(const Invocation& invocation)
{
    const std::optional<std::string> name = invocation.value(kImageFormatOption.name);
    return name ? *formats::image::imageFormatNamed(*name) : *formats::image::imageFormats().front();
}

// The folders named in a sentence, each quoted: "a/b" and "a".
std::string folderList(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + modCore::quoted(names[i]);
    }
    return list;
}

// Removes again, the innermost first, the folders made (outermost first) for
// a run that wrote nothing into them: a failed run leaves no empty folder
// behind. The sentences say what became of each.
std::string removeMadeFolders(const std::vector<std::string>& made)
{
    std::vector<std::string> removed;
    std::string kept;
    for (std::size_t level = made.size(); level-- > 0;) {
        if (const int error = files::removeFolder(made[level]); error != 0) {
            const bool empty = !files::folderNotEmpty(error);
            kept = " The folder " + modCore::quoted(made[level]) + " made for the images could not be removed again (" +
                   files::errorText(error) + "): it is there" + (empty ? ", empty" : "") +
                   (level > 0 ? ", inside " + modCore::quoted(made.front()) + ", which was made for them too." : ".");
            break;
        }
        removed.push_back(made[level]);
    }
    if (removed.empty()) {
        return kept;
    }
    return (removed.size() == 1 ? " The folder " : " The folders ") + folderList(removed) + " made for the images " +
           (removed.size() == 1 ? "was" : "were") + " removed again." + kept;
}

// Empty when folder is a folder, made now if it was missing, with any
// missing folder above it; made lists the folders this made, the outermost
// first. The entry of each folder made is flushed in the folder that holds
// it before anything is written into it, so that a crash cannot take away
// the folder of files reported written. On a failure, what it made is
// removed again.
std::string makeFolder(const std::string& folder, std::vector<std::string>& made)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(files::pathOf(folder), error);
    if (std::filesystem::is_directory(status)) {
        return {};
    }
    if (std::filesystem::exists(status)) {
        return modCore::quoted(folder) + " is not a folder. Nothing was written.";
    }
    if (status.type() != std::filesystem::file_type::not_found) {
        return modCore::quoted(folder) + " could not be looked at: " + error.message() + ". Nothing was written.";
    }
    // The folders that are missing, the outermost first, as the name has
    // them: "a/../b" is made through "a", as the system would follow it.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path level = files::pathOf(folder);
    if (!level.has_filename()) {
        level = level.parent_path();
    }
    for (; !level.empty(); level = level.parent_path()) {
        const std::filesystem::file_status found = std::filesystem::symlink_status(level, error);
        if (found.type() != std::filesystem::file_type::not_found) {
            if (!std::filesystem::status_known(found)) {
                return modCore::quoted(files::textOf(level)) + " could not be looked at: " + error.message() +
                       ". Nothing was written.";
            }
            break;
        }
        missing.insert(missing.begin(), level);
    }
    for (const std::filesystem::path& missingLevel : missing) {
        const int failure = files::makeFolder(files::textOf(missingLevel));
        if (failure == 0) {
            made.push_back(files::textOf(missingLevel));
            continue;
        }
        // Made meanwhile by another process: not this run's to remove.
        if (files::alreadyExists(failure) && std::filesystem::is_directory(missingLevel, error)) {
            continue;
        }
        const std::string reason = files::errorText(failure);
        const std::string why = missingLevel == missing.back()
                                    ? reason
                                    : "the folder " + modCore::quoted(files::textOf(missingLevel)) +
                                          " that would hold it could not be made (" + reason + ")";
        const std::string removal = removeMadeFolders(made);
        made.clear();
        return modCore::quoted(folder) + " cannot be made: " + why + "." + removal + " Nothing was written.";
    }
    for (const std::string& levelMade : made) {
        const std::filesystem::path path = files::pathOf(levelMade);
        const std::string holder = path.has_parent_path() ? files::textOf(path.parent_path()) : std::string(".");
        if (const files::FileResult flushed = files::flushFolder(holder); !flushed) {
            const std::string problem = modCore::quoted(folder) + " was made, but the folder that holds " +
                                        (levelMade == made.back() ? "it" : modCore::quoted(levelMade)) + " " +
                                        files::folderFlushClause(flushed) + "." + removeMadeFolders(made) +
                                        " Nothing was written.";
            made.clear();
            return problem;
        }
    }
    return {};
}

// The folder's entries flushed to the storage device: empty when they are,
// else the clause that says which call failed and, where the flush itself
// failed, that lost names what may not outlive a crash.
std::string folderNotFlushed(const std::string& folder, const std::string& lost)
{
    const files::FileResult flushed = files::flushFolder(folder);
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
std::string unsafeNames(const std::string& folder, const formats::image::ImageFormat& format)
{
    std::vector<std::string> paths;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        paths.push_back(exchange::inFolder(folder, exchange::spriteFileName(entry, format)));
    }
    paths.push_back(exchange::inFolder(folder, exchange::kManifestName));
    std::string problems;
    for (const std::string& path : paths) {
        if (std::string problem = exchange::folderFileProblem(path); !problem.empty()) {
            problems += (problems.empty() ? "" : "\n") + problem;
        }
    }
    return problems.empty() ? problems : problems + " Nothing was written.";
}

// Replacing the ROM with an image or the manifest would lose the ROM: the
// folder is checked for it before the first file goes in.
std::string romAmongFiles(const std::string& romPath, const std::string& folder, const formats::image::ImageFormat& format)
{
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        if (const std::string path = exchange::inFolder(folder, exchange::spriteFileName(entry, format));
            sameFile(romPath, path)) {
            return modCore::quoted(path) +
                   " is the ROM itself; the images must go to another folder. Nothing was written.";
        }
    }
    if (const std::string path = exchange::inFolder(folder, exchange::kManifestName); sameFile(romPath, path)) {
        return modCore::quoted(path) + " is the ROM itself; the manifest must go to another folder. Nothing was written.";
    }
    return {};
}

Outcome runExportAll(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& folder = invocation.operand("DIR");
    const formats::image::ImageFormat& format = imageFormatOf(invocation);
    // A delay the format cannot keep is wrong usage, as preview has it.
    if (std::string problem = delayProblem(invocation, format.delayRefusal, format.name); !problem.empty()) {
        return usageError(std::move(problem));
    }
    files::Bytes image;
    if (const files::FileResult read = rom::readRomImage(romPath, image); !read) {
        return failed(files::describe(read) + " Nothing was written.");
    }
    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Writing);
    if (!colours.problem.empty()) {
        return failed(colours.problem + " Nothing was written.");
    }
    std::vector<int> sprites(rom::catalogue().size());
    std::iota(sprites.begin(), sprites.end(), 0);
    if (std::string problem = exchange::spritesOutside(romPath, image, sprites); !problem.empty()) {
        return failed(problem + " Nothing was written.");
    }
    std::vector<std::string> made;
    if (std::string problem = makeFolder(folder, made); !problem.empty()) {
        return failed(problem);
    }
    // Until the first file is in, a failure removes the folders made for it.
    const auto nothingIn = [&made](std::string problem) { return problem + removeMadeFolders(made); };
    // One job at a time fills the folder, and none reads it meanwhile.
    files::FolderLock folderLock;
    if (std::string problem =
            files::lockFolder(folder, files::FolderUse::Writing, folderLock, invocation.folderLockWait);
        !problem.empty()) {
        return failed(nothingIn(problem + " Nothing was written."));
    }
    if (std::string problem = unsafeNames(folder, format); !problem.empty()) {
        return failed(nothingIn(problem));
    }
    if (std::string problem = romAmongFiles(romPath, folder, format); !problem.empty()) {
        return failed(nothingIn(problem));
    }

    // The folder is read once for what killed runs left, and flushed once,
    // after the last file, not after each.
    files::ReplacementJob job;
    std::size_t images = 0;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        const std::string path = exchange::inFolder(folder, exchange::spriteFileName(entry, format));
        const std::vector<modCore::SpriteFrame> frames = exchange::spriteFramesOf(image, entry.index);
        const formats::image::Image enlarged = formats::image::scaledUp(exchange::framesToImage(frames, colours.rule), scaleOf(invocation));
        const formats::image::FrameDetails details{static_cast<int>(frames.size()), delayOf(invocation),
                                                   std::string(entry.label)};
        if (std::string problem = exchange::writeImageFile(path, enlarged, details, &job); !problem.empty()) {
            problem += writtenSoFar(images, folder);
            return failed(images == 0 ? nothingIn(problem) : problem);
        }
        ++images;
    }

    const std::string manifestPath = exchange::inFolder(folder, exchange::kManifestName);
    std::optional<exchange::FourColours> palette;
    if (colours.rule.hasPalette()) {
        const std::vector<formats::Argb> table = colours.rule.colourTable();
        palette = exchange::FourColours{table[0], table[1], table[2], table[3]};
    }
    const std::string manifest = exchange::manifestText(palette, format);
    const files::FileResult result =
        job.replace(manifestPath, std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()),
                    files::AtLink::Refuse);
    if (!result) {
        const std::string notFlushed = folderNotFlushed(folder, "the images");
        return failed(files::describe(result) +
                      (notFlushed.empty() ? " Every image was written."
                                          : " Every image was written to " + modCore::quoted(folder) + notFlushed + "."));
    }
    if (const std::string notFlushed = folderNotFlushed(folder, "the images and the manifest"); !notFlushed.empty()) {
        return failed("The " + std::to_string(images) + " images and " + std::string(exchange::kManifestName) +
                      " were written to " + modCore::quoted(folder) + notFlushed + ".");
    }
    const std::string written = std::to_string(images) + " images and " + std::string(exchange::kManifestName) +
                                " were written to " + modCore::quoted(folder) + ".";
    out << images << " images and " << exchange::kManifestName << " written to " << modCore::quoted(folder) << ".\n";
    return succeeded(written);
}

}  // namespace

extern const Command kExportAllCommand;
const Command kExportAllCommand = {
    .name = "export-all",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, kScaleOption, kImageFormatOption, kDelayOption},
    .summary = "write every sprite as a PNG image or an Aseprite file into a folder, with a manifest",
    .details = exportAllDetails,
    .run = runExportAll,
};

}  // namespace cli::commands

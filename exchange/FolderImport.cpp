/*
 * Puts the images of a folder back into a ROM as sprite frames, all or nothing. The manifest names
 * the files and their sprites, each image is turned into frames by one colour rule, and only when
 * none is refused is the ROM locked and read. The frames are then laid over a copy of the ROM, the
 * checksums are set on that copy if asked for, and the file is replaced only if the copy differs.
 * Each early return carries its reason in problem.
 */
#include "exchange/FolderImport.h"

#include "core/Quoted.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/ImageSprites.h"
#include "exchange/ScaledImages.h"
#include "exchange/SpriteFolder.h"
#include "files/WholeFile.h"
#include "rom/Catalogue.h"
#include "rom/ChecksumFix.h"
#include "rom/FrameMath.h"
#include "rom/RomHeader.h"
#include "rom/RomImage.h"
#include "rom/RomLock.h"

#include <algorithm>

namespace exchange {

namespace {

namespace header = rom::header;

// The sprite's frames as the image shows them, or in problem why it cannot be taken.
std::vector<modCore::SpriteFrame> imageFrames(const std::string& path, const ColourRule& rule, std::string& problem)
{
    // The size check needs a path for its message, so the lambda binds it and leaves only the
    // width and height to the reader.
    const formats::image::ImageRead read = readImageFile(path, [&path](int width, int height) {
        return scaledSizeProblem(modCore::quoted(path), width, height, std::nullopt);
    });
    if (!read.ok()) {
        problem = read.refusal.text();
        return {};
    }
    // Not const, so that the frames can be moved out at the end; a returned member is not moved
    // without std::move.
    ImageFrames image = framesFromScaledImage(read.image, rule);
    if (!image.refusal.empty()) {
        problem = modCore::quoted(path) + ": " + image.refusal + ".";
        return {};
    }
    return std::move(image.frames);
}

// For refusals that come before the manifest's entries are known, so the result lists no files.
FolderImport refusedFolder(std::string problem)
{
    FolderImport refused;
    refused.problem = std::move(problem);
    refused.folderRefused = true;
    return refused;
}

}  // namespace

FolderImport importFolder(const FolderImportRequest& request)
{
    const std::string& romPath = request.romPath;
    const std::string nothingWritten = " Nothing was written to " + modCore::quoted(romPath) + ".";
    // The folder is read under its lock, so that an export-all filling it
    // meanwhile is not read half old, half new. A folder that cannot be read
    // at all is told as the manifest's reader tells it.
    files::FolderLock folderLock;
    const std::string unlocked =
        files::lockFolder(request.folder, files::FolderUse::Reading, folderLock, request.folderLockWait);
    // Read even when the lock failed, because the manifest's own problem is reported first. Its
    // entries are used only once both checks have passed.
    const Manifest manifest = readManifest(request.folder);
    if (!manifest.problem.empty()) {
        return refusedFolder(manifest.problem + nothingWritten);
    }
    if (!unlocked.empty()) {
        return refusedFolder(unlocked + nothingWritten);
    }
    // The file names are filled in before the palette and the images are checked, so later
    // refusals still carry the list.
    FolderImport result;
    for (const ManifestEntry& entry : manifest.entries) {
        result.files.push_back(entry.file);
    }
    // The manifest's palette is the starting point, and the defaults with their greys apply
    // without one. A given palette is handled after it, on the same rule, and a problem there ends
    // the import before any image is opened.
    ColourRule rule = manifest.palette ? ColourRule(*manifest.palette) : ColourRule();
    if (request.givenPalette) {
        if (std::string problem = request.givenPalette(rule); !problem.empty()) {
            result.problem = problem + nothingWritten;
            return result;
        }
    }

    // Every image is read before anything is written, and every refusal shown.
    std::vector<std::vector<modCore::SpriteFrame>> newFrames;
    std::string refusals;
    std::size_t refused = 0;
    for (const ManifestEntry& entry : manifest.entries) {
        const std::string path = inFolder(request.folder, entry.file);
        std::string problem = folderFileProblem(path);
        if (problem.empty()) {
            // A failed read adds an empty entry and a file refused by folderFileProblem adds none,
            // so newFrames matches the manifest's entries by position only when nothing was
            // refused. The return on refused > 0 is what lets the later loop index both with e.
            newFrames.push_back(imageFrames(path, rule, problem));
        }
        if (!problem.empty()) {
            // The line break goes before every refusal but the first, and the total is added only
            // from two refusals on, since a single one speaks for itself.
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
        result.problem = refusals + nothingWritten;
        result.folderRefused = true;
        return result;
    }

    // The ROM is read under the lock, so that another run's write cannot
    // fall between this read and this write.
    rom::RomLock lock;
    if (const files::FileResult locked = rom::lockRom(romPath, lock); !locked) {
        result.problem = files::describe(locked) + " Nothing was written.";
        return result;
    }
    files::Bytes image;
    if (const files::FileResult read = rom::readRomImage(romPath, image); !read) {
        result.problem = files::describe(read) + " Nothing was written.";
        return result;
    }
    std::vector<int> sprites;
    for (const ManifestEntry& entry : manifest.entries) {
        sprites.push_back(entry.sprite);
    }
    // This has to come before the loop below, which uses the sprite numbers and frame offsets as
    // indices with no bounds check of its own.
    if (std::string problem = spritesOutside(romPath, image, sprites); !problem.empty()) {
        result.problem = problem + " Nothing was written.";
        return result;
    }
    // The header matters only when checksums are to be set, so without that option a ROM is not
    // turned down for it.
    if (request.fixChecksums) {
        if (std::string problem = rom::headerProblem(romPath, image); !problem.empty()) {
            result.problem = problem + " Nothing was written.";
            return result;
        }
    }

    // image stays as read, since the comparison at the end and the checksums before the change are
    // both taken from it.
    files::Bytes changed = image;
    for (std::size_t e = 0; e < manifest.entries.size(); ++e) {
        const int sprite = manifest.entries[e].sprite;
        const std::int32_t base = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
        SpriteChange change{sprite, {}};
        for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
            const auto bytes = newFrames[e][static_cast<std::size_t>(frame)].toBytes();
            const auto at = changed.begin() + rom::frameOffset(base, frame);
            // Only frames whose 64 bytes differ are copied and counted, so importing an unchanged
            // export reports no changes. A sprite with no differing frame leaves no entry in
            // changes.
            if (!std::equal(bytes.begin(), bytes.end(), at)) {
                std::copy(bytes.begin(), bytes.end(), at);
                change.frames.push_back(frame);
            }
        }
        if (!change.frames.empty()) {
            result.changedFrames += change.frames.size();
            result.changes.push_back(std::move(change));
        }
    }
    if (request.fixChecksums) {
        // The global checksum is a sum over the ROM's bytes, so it must be set after the last
        // frame is copied; set earlier, it would describe the old pictures.
        header::setChecksums(changed);
        result.checksums = ChecksumChange{header::storedHeaderChecksum(image), header::storedHeaderChecksum(changed),
                                          header::storedGlobalChecksum(image), header::storedGlobalChecksum(changed),
                                          rom::differingChecksumBytes(image, changed)};
    }

    // The whole new ROM goes beside the old one and is renamed over it, so
    // that whenever this process dies the ROM is wholly old or wholly new.
    if (changed != image) {
        const files::FileResult replaced = files::replaceFile(romPath, changed, files::AtLink::WriteTarget);
        // Replacing can report a failure although the new file already stands in place. written is
        // then true together with a problem, so callers must look at both, and the message adds
        // that the frames did arrive.
        result.written = replaced || files::newFileInPlace(replaced);
        if (!replaced) {
            result.problem = files::describe(replaced) +
                             (files::newFileInPlace(replaced) ? " Every changed frame is in the new ROM." : std::string());
        }
    }
    return result;
}

}  // namespace exchange

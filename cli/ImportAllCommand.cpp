/*
 * Writes the edited images of a sprite folder back into a ROM as one all-or-nothing write. The run
 * reads the manifest, the ROM, the palette and then the images, and returns at the first stage
 * that has a problem, so the ROM file is not written before writeRuns. It compares the new frames
 * with the ROM image and collects the differing ones as runs. Two vectors go side by side, runs
 * for the bytes and contents for their names; they must keep the same length and order, since a
 * failed write reports its runs by index.
 */
#include "Command.h"

#include "ByteRuns.h"
#include "Catalogue.h"
#include "ChecksumFix.h"
#include "ChecksumReport.h"
#include "FrameImage.h"
#include "FrameMath.h"
#include "ImageSprites.h"
#include "PaletteSource.h"
#include "PngFile.h"
#include "Quoted.h"
#include "RomHeader.h"
#include "RomImage.h"
#include "SpriteFolder.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

namespace header = rom::header;

// What one run of the write holds: frames first to first + count - 1 of a
// sprite, or (for sprite -1) the checksum bytes.
struct RunContent {
    // A negative sprite marks a checksum run, and the two frame fields then mean nothing. A
    // default-constructed RunContent is therefore a checksum entry.
    int sprite = -1;
    int firstFrame = 0;
    int frameCount = 0;
};

// A first frame of 2 with a count of 3 reads as "frames 2 to 4", the last being 2 + 3 - 1; a count
// of 1 takes the singular form.
std::string contentName(const RunContent& content)
{
    if (content.sprite < 0) {
        return "the checksum bytes";
    }
    const std::string sprite = "sprite " + std::to_string(content.sprite) + " (" +
                               std::string(rom::catalogue()[static_cast<std::size_t>(content.sprite)].label) + ")";
    if (content.frameCount == 1) {
        return sprite + " frame " + std::to_string(content.firstFrame);
    }
    return sprite + " frames " + std::to_string(content.firstFrame) + " to " +
           std::to_string(content.firstFrame + content.frameCount - 1);
}

// The sprite's frames as the image shows them, or in problem why it cannot be taken.
std::vector<modCore::SpriteFrame> imageFrames(const std::string& path, const ColourRule& rule, std::string& problem)
{
    // No frame number is passed to the size check, so it is the one for a whole six-frame image;
    // its message comes back through png.problem.
    const PngRead png = readPng(path, [&path](int width, int height) {
        return imageSizeProblem(modCore::quoted(path), width, height, std::nullopt);
    });
    if (!png.problem.empty()) {
        problem = png.problem;
        return {};
    }
    ImageFrames image = framesFromImage(png.image, rule);
    if (!image.refusal.empty()) {
        problem = modCore::quoted(path) + ": " + image.refusal + ".";
        return {};
    }
    // A member of a local object is not moved implicitly on return, so without std::move the
    // vector would be copied.
    return std::move(image.frames);
}

std::string frameCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// What the failed write left, frame by frame.
std::string stateAfter(const rom::RunsResult& result, const std::vector<RunContent>& contents)
{
    // An empty mayDiffer covers two cases: no byte went in, or what went in was restored. wroteAny
    // tells them apart.
    if (result.mayDiffer.empty()) {
        return result.wroteAny ? "What went in was put back: the ROM is as it was." : "Nothing was written.";
    }
    std::string text = "These may now differ from what they were: ";
    for (std::size_t i = 0; i < result.mayDiffer.size(); ++i) {
        // mayDiffer holds indices into the runs given to writeRuns; they serve for contents too
        // because both vectors were filled together.
        text += (i == 0 ? "" : ", ") + contentName(contents[result.mayDiffer[i]]);
    }
    return text + "; every other byte is as it was.";
}

std::string importAllDetails()
{
    return "Reads a folder that export-all wrote, after its images were edited, and\n"
           "writes the sprites back into the ROM, in place. The manifest, " + std::string(kManifestName) +
           ",\n"
           "names the images; a line may be taken out to leave that sprite alone.\n"
           "Every image is read and checked first, as import checks one (16x96, each\n"
           "pixel read by its colour as import reads it), and when any is refused,\n"
           "every refusal is shown and nothing is written. Only the frames that differ\n"
           "from the ROM are written, and either all of them go in or none does: when\n"
           "a write fails half-way, those that went in are put back, and the message\n"
           "names the frames, if any, that may differ. Prints how many frames changed.\n"
           "--fix-checksum also writes the header and global checksums that the new\n"
           "ROM calls for, as part of the same write.\n" +
           paletteHelp() +
           "On import the palette's four colours must all differ, and no pixel is read\n"
           "by palette index.\n";
}

std::string runImportAll(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& folder = invocation.operand("DIR");
    // This ending names the ROM and follows problems with the manifest, the palette or the images;
    // problems with the ROM itself take a shorter ending.
    const std::string nothingWritten = " Nothing was written to " + modCore::quoted(romPath) + ".";
    const Manifest manifest = readManifest(folder);
    if (!manifest.problem.empty()) {
        return manifest.problem + nothingWritten;
    }
    std::vector<std::uint8_t> image;
    if (std::string problem = rom::readRomImage(romPath, image); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    std::vector<int> sprites;
    for (const ManifestEntry& entry : manifest.entries) {
        sprites.push_back(entry.sprite);
    }
    // The comparison loop below reaches into the image at these sprites' offsets without a check,
    // so a sprite beyond its end must be refused here.
    if (std::string problem = spritesOutside(romPath, image, sprites); !problem.empty()) {
        return problem + " Nothing was written.";
    }
    const bool fixChecksums = invocation.has("--fix-checksum");
    if (fixChecksums) {
        // Checked only with the option, so a ROM that fails the header check can still take
        // sprites without it. It comes before the write, so that a bad header does not leave the
        // job half done.
        if (std::string problem = rom::headerProblem(romPath, image); !problem.empty()) {
            return problem + " Nothing was written.";
        }
    }

    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Reading);
    if (!colours.problem.empty()) {
        return colours.problem + nothingWritten;
    }

    // Every image is read before anything is written, and every refusal shown.
    std::vector<std::vector<modCore::SpriteFrame>> newFrames;
    std::string refusals;
    std::size_t refused = 0;
    for (const ManifestEntry& entry : manifest.entries) {
        std::string problem;
        // A refused image adds an empty vector, which keeps newFrames in step with the manifest
        // entries. It is not indexed later, because a single refusal ends the run below.
        newFrames.push_back(imageFrames(inFolder(folder, entry.file), colours.rule, problem));
        if (!problem.empty()) {
            refusals += (refused++ == 0 ? "" : "\n") + problem;
        }
    }
    if (refused > 0) {
        return refusals + (refused > 1 ? "\n" + std::to_string(refused) + " images were refused." : std::string()) +
               nothingWritten;
    }

    std::vector<rom::ByteRun> runs;
    std::vector<RunContent> contents;
    // image stays as it was read, for the comparisons and the old checksums. changed takes the new
    // frames, so that the checksums can be worked out before the file is written.
    std::vector<std::uint8_t> changed = image;
    std::size_t changedFrames = 0;
    std::vector<int> changedSprites;
    for (std::size_t e = 0; e < manifest.entries.size(); ++e) {
        const int sprite = manifest.entries[e].sprite;
        const std::int32_t base = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
        // Starts afresh for each manifest entry, so that a run holds frames of one sprite and a
        // single RunContent can name it.
        bool previousChanged = false;
        for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
            const auto bytes = newFrames[e][static_cast<std::size_t>(frame)].toBytes();
            const std::int64_t offset = rom::frameOffset(base, frame);
            const auto old = image.begin() + offset;
            if (std::equal(bytes.begin(), bytes.end(), old)) {
                // An unchanged frame ends the run. With frames 1, 2 and 4 changed, frame 1 opens a
                // run, frame 2 brings its count to 2, frame 3 closes it and frame 4 opens another:
                // two runs, three changed frames.
                previousChanged = false;
                continue;
            }
            std::copy(bytes.begin(), bytes.end(), changed.begin() + offset);
            // Frames that follow each other go in as one run.
            if (!previousChanged) {
                runs.push_back(rom::ByteRun{offset, {}});
                // The count starts at 0 because the shared lines below add this frame as they add
                // the later ones.
                contents.push_back(RunContent{sprite, frame, 0});
            }
            runs.back().bytes.insert(runs.back().bytes.end(), bytes.begin(), bytes.end());
            ++contents.back().frameCount;
            ++changedFrames;
            previousChanged = true;
            // The frames of an entry are handled one after the other, so a look at the last number
            // is enough to list its sprite once.
            if (changedSprites.empty() || changedSprites.back() != sprite) {
                changedSprites.push_back(sprite);
            }
        }
    }
    std::size_t checksumBytes = 0;
    if (fixChecksums) {
        // The runs are worked out after the last frame was copied into changed, since the
        // checksums depend on those bytes. They join the same write, so sprites and checksums
        // succeed or are put back together.
        for (rom::ByteRun& run : rom::checksumRuns(changed)) {
            checksumBytes += run.bytes.size();
            runs.push_back(std::move(run));
            contents.push_back(RunContent{});
        }
    }

    const rom::RunsResult result = rom::writeRuns(romPath, runs);
    if (!result) {
        return rom::describe(result.fault) + " " + stateAfter(result, contents);
    }
    out << frameCountText(changedFrames) << " changed in " << changedSprites.size()
        << (changedSprites.size() == 1 ? " sprite" : " sprites") << " of " << manifest.entries.size() << ".\n";
    if (fixChecksums) {
        // This updates just the copy in memory, to give the report its new values; the file got
        // its checksum bytes from the runs above.
        header::setChecksums(changed);
        out << checksumReport(header::storedHeaderChecksum(image), header::storedHeaderChecksum(changed),
                              header::storedGlobalChecksum(image), header::storedGlobalChecksum(changed),
                              checksumBytes);
    }
    return {};
}

}  // namespace

// A const at namespace scope has internal linkage by default; the extern declaration lets other
// source files refer to this one.
extern const Command kImportAllCommand;
const Command kImportAllCommand = {
    .name = "import-all",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write a folder of sprite images back into the ROM, all or nothing",
    .details = importAllDetails,
    .run = [](const Invocation& invocation, std::ostream& out) { return outcomeOf(runImportAll(invocation, out)); },
};

}  // namespace cli

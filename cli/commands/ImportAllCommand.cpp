/*
 * Writes the images of a folder back into a ROM as one job and says what changed. runImportAll
 * packs the operands, the checksum flag, the palette and the lock wait into one request, and
 * exchange::importFolder does the reading, checking and writing. What follows only words the
 * result: a problem ends the run before anything is printed, otherwise the same result gives both
 * the printed lines and the closing sentence handed to succeeded.
 */
#include "cli/Command.h"

#include "cli/ImageFilesHelp.h"
#include "cli/PaletteOption.h"
#include "core/Quoted.h"
#include "exchange/ChecksumReport.h"
#include "exchange/FolderImport.h"
#include "exchange/SpriteFolder.h"

#include <optional>
#include <string>

namespace cli::commands {

namespace {

// Gives the count its noun: 1 becomes "1 frame", while 0 and 2 become "0 frames" and "2 frames".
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
           "block, an Aseprite file by its frames), and when any is refused,\n"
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
           asepriteReadingHelp() + paletteHelp() +
           "On import the palette's four colours must all differ, and no pixel is read\n"
           "by palette index. Without --palette, the images are read in the palette\n"
           "that export-all recorded in the manifest, if any.\n";
}

Outcome runImportAll(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    // The values are matched by position, so their order must follow FolderImportRequest. The
    // palette passed is the one given on the command line; the one recorded in the manifest can be
    // known only once the folder is read.
    const exchange::FolderImportRequest request{romPath, invocation.operand("DIR"), invocation.has("--fix-checksum"),
                                                givenReadingPalette(invocation, romPath), invocation.folderLockWait};
    const exchange::FolderImport job = exchange::importFolder(request);
    if (!job.problem.empty()) {
        return failed(job.problem);
    }
    // The wording hangs on job.written, not on the number of frames. With one changed frame and
    // two changed checksum bytes it ends "was written: 1 frame changed, and its checksums were
    // fixed."; with no checksum byte changed that last clause is left out.
    const std::string written =
        !job.written ? "Nothing was written to " + modCore::quoted(romPath) + "."
                     : modCore::quoted(romPath) + " was written: " + frameCountText(job.changedFrames) + " changed" +
                           (job.checksums && job.checksums->bytes > 0 ? ", and its checksums were fixed." : ".");
    // Five changed frames spread over two of ten files print "5 frames changed in 2 sprites of
    // 10." The last number counts the job's files, not the catalogue's entries.
    out << frameCountText(job.changedFrames) << " changed in " << job.changes.size()
        << (job.changes.size() == 1 ? " sprite" : " sprites") << " of " << job.files.size() << ".\n";
    // The report is printed whenever the job holds checksum results, even when no checksum byte
    // had to change, unlike the clause in the sentence above.
    if (const std::optional<exchange::ChecksumChange>& fix = job.checksums) {
        out << exchange::checksumReport(fix->headerBefore, fix->headerAfter, fix->globalBefore, fix->globalAfter,
                                        fix->bytes);
    }
    return succeeded(written);
}

}  // namespace

extern const Command kImportAllCommand;
const Command kImportAllCommand = {
    .name = "import-all",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write a folder of sprite images back into the ROM, all or nothing",
    .details = importAllDetails,
    .run = runImportAll,
};

}  // namespace cli::commands

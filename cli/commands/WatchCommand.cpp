/*
 * Imports a folder into a ROM once, then again after each change until it is stopped. Control
 * swings between importFolder and waitForChange, and each import supplies the file names that the
 * next wait listens for. Three things carry over between rounds: that list of names, the number of
 * writes so far and whether this is the first round. A problem reported by an import ends the
 * command only in the first round, and only when the folder wasn't refused and nothing was
 * written.
 */
#include "cli/Command.h"

#include "cli/HelpText.h"
#include "cli/PaletteOption.h"
#include "core/Quoted.h"
#include "core/WrappedText.h"
#include "exchange/FolderImport.h"
#include "exchange/SpriteFolder.h"
#include "files/FolderWatch.h"
#include "rom/Catalogue.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli::commands {

namespace {

// How long the folder must stay still after a change before it is read: a
// paint program that saves in several steps, or saves several files, ends
// within it, and a person who saves sees the ROM follow at once.
constexpr std::chrono::milliseconds kSettleTime{100};

// Only a count of exactly 1 takes the singular: 1 gives "1 frame", while 0 and 3 give "0 frames"
// and "3 frames".
std::string countText(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One line for one round: which frames of which sprites changed.
//   3 frames changed: 9-Punk frames 0, 3; 12-Girl frame 5.
std::string roundLine(const exchange::FolderImport& job)
{
    // This test comes first because an unwritten round has nothing to list. After it, an empty
    // list of changes means that the write touched no frame, which is put down to the checksums.
    if (!job.written) {
        return "Nothing changed.";
    }
    // The checksum result may be absent, so it is tested before it is read. A result that changed
    // 0 bytes doesn't count as a fix and stays unmentioned.
    const bool checksumsFixed = job.checksums && job.checksums->bytes > 0;
    if (job.changes.empty()) {
        return "No frame changed; the checksums were fixed.";
    }
    std::string line = countText(job.changedFrames, "frame", "frames") + " changed: ";
    for (std::size_t c = 0; c < job.changes.size(); ++c) {
        const exchange::SpriteChange& change = job.changes[c];
        // Sprites are parted by "; " and frames by ", ", each set before every item but the first.
        // One sprite with frame 5 alone gives "12-Girl frame 5", and with frames 0 and 3 "9-Punk
        // frames 0, 3".
        line += (c > 0 ? "; " : "") + std::string(rom::catalogue()[static_cast<std::size_t>(change.sprite)].label) +
                (change.frames.size() == 1 ? " frame " : " frames ");
        for (std::size_t f = 0; f < change.frames.size(); ++f) {
            line += (f > 0 ? ", " : "") + std::to_string(change.frames[f]);
        }
    }
    return line + (checksumsFixed ? "; the checksums were fixed." : ".");
}

std::string watchDetails()
{
    // Only the running prose goes through wrappedText. The option texts after it already have
    // their line breaks and are added outside the call. The waiting time is taken from
    // kSettleTime, so help and behaviour can't drift apart.
    return modCore::wrappedText(
               "Writes each save of a folder that export-all wrote into the ROM while its images are painted. It "
               "first writes the folder into the ROM as import-all does, then waits for " +
               std::string(exchange::kManifestName) +
               " and the images it names to change: a paint program may save by writing a new file and renaming "
               "it over the old one, or by writing the file in place, in one step or several. Once none of them "
               "has changed for " + std::to_string(kSettleTime.count()) +
               " ms, the folder goes into the ROM again as import-all writes it: every image read and checked "
               "first, only the frames that differ changed, all of them or none, even when the command is killed, "
               "and nothing written when no frame differs. The ROM is locked only while it is read and written, "
               "so the editor and other runs may use it in between. Each round prints one line: the frames that "
               "changed, sprite by sprite, or \"Nothing changed.\" A refused image or manifest is told on "
               "standard error with the file and the place; the ROM is left as it was and watching goes on, so "
               "the next good save goes in. Ctrl-C or a termination request (SIGINT, SIGTERM) ends the command "
               "with status 0, once a write in flight has finished; the folder's removal or move ends it with "
               "status 1, as does a ROM or palette that fails in the first round.") +
           "--fix-checksum also writes the header and global checksums that the new\n"
           "ROM calls for, as part of the same write.\n" +
           paletteHelp() +
           "On import the palette's four colours must all differ, and no pixel is read\n"
           "by palette index. Without --palette, the images are read in the palette\n"
           "that export-all recorded in the manifest, if any.\n";
}

Outcome runWatch(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& folder = invocation.operand("DIR");
    std::string problem;
    // Watching is set up before the first import, so a folder that can't be watched ends the
    // command while the ROM is still untouched.
    const std::unique_ptr<files::FolderWatch> watch = files::watchFolder(folder, problem);
    if (!watch) {
        return failed(problem + " Nothing was written to " + modCore::quoted(romPath) + ".");
    }

    // Built once and used for every round, so the options given at the start hold until the
    // command ends.
    const exchange::FolderImportRequest request{romPath, folder, invocation.has("--fix-checksum"),
                                                givenReadingPalette(invocation, romPath), invocation.folderLockWait};
    // The manifest, and the images it named when it was last read.
    std::vector<std::string> watched = {std::string(exchange::kManifestName)};
    std::size_t writes = 0;
    // Captures by reference, so it words the count as it stands when called, not as it was here.
    // After two writes it says "was written 2 times".
    const auto written = [&] {
        return writes == 0 ? "Nothing was written to " + modCore::quoted(romPath) + "."
                           : modCore::quoted(romPath) + " was written " + countText(writes, "time", "times") +
                                 " while " + modCore::quoted(folder) + " was watched.";
    };
    // The loop has no end condition and is left only through the returns inside it.
    for (bool first = true;; first = false) {
        const exchange::FolderImport job = exchange::importFolder(request);
        // Counted before the problem is looked at, because a round can report a problem and still
        // have written the ROM; the closing message must include that write.
        writes += job.written ? 1 : 0;
        // Entry 0, the manifest, is kept and the rest replaced by the names from this round. A
        // round that names no files leaves the earlier list standing, so those images are still
        // watched and a later save can set things right.
        if (!job.files.empty()) {
            watched.resize(1);
            watched.insert(watched.end(), job.files.begin(), job.files.end());
        }
        if (!job.problem.empty()) {
            // What the folder holds may be put right by the next save; a ROM or
            // palette that fails at once is a mistake in the command line.
            if (first && !job.folderRefused && !job.written) {
                return failed(job.problem);
            }
            std::cerr << kProgram << ": " << job.problem << " Still watching " << modCore::quoted(folder) << ".\n";
        } else {
            // The flush in endl shows each round at once, even through a pipe, and lets the test
            // below notice output that can no longer be written.
            out << roundLine(job) << std::endl;
        }
        if (!out) {
            // main says that standard output failed, and what was written.
            return succeeded(written());
        }

        // Blocks until a watched file has changed and then stayed still for the settle time. The
        // list is passed anew each round, so images added to the manifest are picked up.
        const files::FolderWait wait = watch->waitForChange(watched, kSettleTime);
        switch (wait.change) {
        case files::FolderChange::Changed:
            // Inside the switch this goes on with the enclosing loop, whose step clears "first";
            // from then on a problem is reported and watching continues.
            continue;
        case files::FolderChange::Stopped:
            return succeeded(written());
        case files::FolderChange::Gone:
        case files::FolderChange::Failed:
            // Earlier rounds aren't undone when watching fails, so the message tells a ROM that
            // was never written from one that holds the last successful write.
            return failed(wait.problem + " Watching ended; " +
                             (writes == 0 ? modCore::quoted(romPath) + " was left as it was."
                                          : modCore::quoted(romPath) + " holds what the last round wrote."));
        }
    }
}

}  // namespace

extern const Command kWatchCommand;
// runWatch asks for "--fix-checksum", "ROM" and "DIR" by these same spellings, so both places must
// change together.
const Command kWatchCommand = {
    .name = "watch",
    .operands = {{"ROM"}, {"DIR"}},
    .options = {kPaletteOption, {"--fix-checksum", "", OptionKind::Flag}},
    .summary = "write each save of a folder's images into the ROM while they are painted",
    .details = watchDetails,
    .run = runWatch,
};

}  // namespace cli::commands

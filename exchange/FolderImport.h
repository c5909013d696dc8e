#pragma once

#include "exchange/DisplayColours.h"
#include "files/FolderLock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

// The whole job of writing a folder that export-all wrote back into the ROM,
// for every command that does it (import-all once, watch at each change).

struct FolderImportRequest {
    std::string romPath;
    std::string folder;
    bool fixChecksums = false;
    // The palette the user gave, when one was: called once the manifest is
    // read, it sets the rule or says why the palette cannot read images.
    // Without it the images are read in the palette the manifest records, or
    // else in the default colours.
    std::function<std::string(ColourRule& rule)> givenPalette;
    // How long the job waits for an export-all that fills the folder.
    std::chrono::milliseconds folderLockWait = files::kFolderLockWait;
};

// The frames of one sprite that differed from the ROM, in frame order.
struct SpriteChange {
    int sprite = 0;
    std::vector<int> frames;
};

// The two checksums before and after a fix, and the bytes that differ.
struct ChecksumChange {
    std::uint8_t headerBefore = 0;
    std::uint8_t headerAfter = 0;
    std::uint16_t globalBefore = 0;
    std::uint16_t globalAfter = 0;
    std::size_t bytes = 0;
};

struct [[nodiscard]] FolderImport {
    // Empty when the job was done; else one message that names the file and
    // the place, and says what became of the ROM.
    std::string problem;
    // The problem is the folder's: its manifest or one of its images was
    // refused, or it could not be read or locked.
    bool folderRefused = false;
    // The file names the manifest gives, once it was read.
    std::vector<std::string> files;
    // Each sprite with frames that differed, in the manifest's order.
    std::vector<SpriteChange> changes;
    std::size_t changedFrames = 0;
    // Asked for with fixChecksums, once the frames were read.
    std::optional<ChecksumChange> checksums;
    // Whether a new ROM took the old one's place; a failure after the rename
    // (the folder's flush) leaves it true beside the problem.
    bool written = false;
};

// Reads the folder's manifest and every image it names, under the folder's
// lock, refusing them all (every refusal shown) before the ROM is touched;
// then, under the ROM's lock, reads the ROM, and when any frame differs (or,
// with fixChecksums, a checksum) writes the new ROM whole beside it and
// renames it over it, so that whenever the process dies the ROM is wholly
// old or wholly new. Nothing is written when nothing differs.
FolderImport importFolder(const FolderImportRequest& request);

}  // namespace exchange

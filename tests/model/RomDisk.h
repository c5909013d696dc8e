#pragma once

#include "tests/model/ReferenceModel.h"

#include <QString>

#include <cstdint>
#include <vector>

// Puts on disk what a RomModel describes, and breaks the file between
// commands the ways a user's disk can break it. Every operation changes the
// file and its model together.
namespace disk {

// A regular, writable file holding the whole content.
void restore(model::RomModel& rom);

// The file replaced by new bytes under the same name.
void rewrite(model::RomModel& rom, std::vector<std::uint8_t> content);

void remove(model::RomModel& rom);

// The whole content cut to its first length bytes.
void truncate(model::RomModel& rom, std::size_t length);

// Read-only permissions, and the immutable attribute where permissions do not
// stop this process. False, with the file left writable, where neither works.
bool makeUnwritable(model::RomModel& rom);

void replaceByDirectory(model::RomModel& rom);

// Lifts the immutable attribute, so that the test's folder can be removed.
void release(const model::RomModel& rom);

// Gives the file's storage back to the file system, leaving a hole of the
// same size that reads as zeros: writing into it then needs new blocks.
bool releaseBlocks(model::RomModel& rom);

// The storage the file system holds for a file, in bytes.
std::int64_t allocatedBytes(const QString& path);

// A small file system of its own for the test, mounted over a folder, so that
// the test can fill it without touching the machine's disks.
class ScratchFileSystem {
public:
    ScratchFileSystem(const QString& folder, std::size_t bytes);
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
    std::string failure_;
};

// Writes a file at path until the file system refuses more; true once it did.
bool fillUp(const QString& path);

}  // namespace disk

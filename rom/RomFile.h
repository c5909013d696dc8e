#pragma once

#include "files/Bytes.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace rom {

// How a transfer opens the file. The editor's frame commands open the ROM
// for reading and writing, to read a frame as well as to save one; the
// command-line export reads a ROM it may not be allowed to change.
// No bound on the size of the file a transfer opens.
constexpr std::int64_t kAnySize = std::numeric_limits<std::int64_t>::max();

enum class Access {
    ReadWrite,
    ReadOnly,
};

// Why a transfer on the ROM file did not happen. A read leaves the destination
// buffer untouched on every fault; whether a write left the file as it was is
// fileMayHaveChanged's to say, and only there.
enum class RomFault {
    None,
    NotFound,        // no file at the path
    NotRegularFile,  // a directory, device, pipe or other non-regular file
    AccessDenied,    // cannot be opened with the transfer's access
    OpenFailed,      // any other reason open() gave
    LookFailed,      // what the path names could not be looked at before the open
    StatusFailed,    // the opened file's kind and size could not be learnt
    OutOfRange,      // the bytes would run past the end of the file
    TooLarge,        // the file holds more bytes than the transfer allows
    ReadFailed,
    WriteFailed,     // the original bytes were put back
    WriteFailedUnrestored,  // the original bytes could not be put back either
    FlushFailed,
    CloseFailed,
};

struct [[nodiscard]] RomResult {
    RomFault fault = RomFault::None;
    std::string path;
    Access access = Access::ReadWrite;
    std::int64_t offset = 0;      // first byte of the transfer
    std::int64_t length = 0;      // bytes in the transfer
    std::int64_t fileSize = -1;   // when known
    std::int64_t mostBytes = kAnySize;  // the most bytes the file may hold for the transfer
    std::int64_t bytesWritten = 0;  // how many of the transfer's bytes went into the file
    std::string systemError;      // strerror text, when the system gave one

    explicit operator bool() const { return fault == RomFault::None; }
};

// One sentence saying what went wrong with which file, quoting the numbers:
//   "/roms/a.gbc" is too short: the transfer needs bytes 817088 to 817151, the file has 817100 bytes.
// Empty for a success.
std::string describe(const RomResult& result);

// Whether the file may differ from what it was before the transfer: false
// for every read, for a write stopped before any byte went in, and for one
// whose bytes were all put back.
bool fileMayHaveChanged(const RomResult& result);

// One sentence on what the failed transfer left in the file:
//   Nothing was written.
//   The file's bytes 128 to 147 may now differ from what they were; every other byte is unchanged.
std::string fileStateAfter(const RomResult& result);

// Reads bytes.size() bytes at offset. The file (a path in the system's own
// encoding) is opened with the given access and closed again within the
// call; nothing is read unless every byte lies inside the file and the file
// holds at most mostBytes bytes (TooLarge otherwise).
RomResult readBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes,
                    Access access = Access::ReadWrite, std::int64_t mostBytes = kAnySize);

// Reads the whole file, opened once, into bytes, unless it holds more than
// mostBytes bytes: then nothing is read and the fault is TooLarge, with the
// size in fileSize, as every result gives it. bytes change only when the
// whole file was read and closed cleanly.
RomResult readWhole(const std::string& path, std::int64_t mostBytes, files::Bytes& bytes);

// Writes bytes.size() bytes at offset, in place, and flushes them to the
// storage device before reporting success. Nothing is written unless every
// byte lies inside the file and the file holds at most mostBytes bytes; the
// file never grows.
RomResult writeBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes,
                     std::int64_t mostBytes = kAnySize);

}  // namespace rom

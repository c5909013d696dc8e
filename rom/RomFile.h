#pragma once

#include "files/Bytes.h"
#include "files/FileResult.h"

#include <cstdint>
#include <span>
#include <string>

namespace rom {

// Transfers of bytes inside the ROM file, each opening and closing the file
// within the call. The editor's frame commands open the ROM for reading and
// writing, to read a frame as well as to save one; the command-line export
// reads a ROM it may not be allowed to change. A result is a transfer in
// place (inPlace is set) with its place in the file; a read leaves the
// destination buffer untouched on every fault, and whether a write left the
// file as it was is fileMayHaveChanged's to say, and only there.

// Whether the file may differ from what it was before the transfer: false
// for every read, for a write stopped before any byte went in, and for one
// whose bytes were all put back.
bool fileMayHaveChanged(const files::FileResult& result);

// One sentence on what the failed transfer left in the file:
//   Nothing was written.
//   The file's bytes 128 to 147 may now differ from what they were; every other byte is unchanged.
std::string fileStateAfter(const files::FileResult& result);

// Reads bytes.size() bytes at offset. The file (a path in the system's own
// encoding) is opened for the given use and closed again within the
// call; nothing is read unless every byte lies inside the file and the file
// holds at most mostBytes bytes (TooLarge otherwise).
files::FileResult readBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes,
                            files::OpenFor use = files::OpenFor::ReadingAndWriting,
                            std::int64_t mostBytes = files::kAnySize);

// Reads the whole file, opened once, into bytes, unless it holds more than
// mostBytes bytes: then nothing is read and the fault is TooLarge, with the
// size in fileSize, as every result gives it. bytes change only when the
// whole file was read and closed cleanly.
files::FileResult readWhole(const std::string& path, std::int64_t mostBytes, files::Bytes& bytes);

// Writes bytes.size() bytes at offset, in place, and flushes them to the
// storage device before reporting success. Nothing is written unless every
// byte lies inside the file and the file holds at most mostBytes bytes; the
// file never grows.
files::FileResult writeBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes,
                             std::int64_t mostBytes = files::kAnySize);

}  // namespace rom

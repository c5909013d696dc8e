#pragma once

#include "files/Bytes.h"
#include "rom/RomFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace rom {

// The most bytes a ROM file may hold for any command of the tool to read or
// write it: 16 MiB, twice the largest Game Boy cartridge, and all that the
// three-byte offsets of an IPS patch can reach. A larger file is refused
// before anything is read from it or written to it, in describe's words for
// files::FileFault::TooLarge.
constexpr std::int64_t kMostRomBytes = 16 * 1024 * 1024;

// Reads the whole ROM file, only for reading, into bytes, as readWhole does;
// bytes are left as they were on a failure.
files::FileResult readRomImage(const std::string& path, files::Bytes& bytes);

// readBytes, only for reading, of a ROM file of at most kMostRomBytes.
files::FileResult readRomBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes);

// writeBytes into a ROM file of at most kMostRomBytes.
files::FileResult writeRomBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);

}  // namespace rom

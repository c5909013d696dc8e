#pragma once

#include "RomFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace cli {

// Reads bytes.size() bytes at offset from a file opened for reading only,
// so that an export can never change the ROM. Nothing is read unless every
// byte lies inside the file; on a fault the destination is left untouched.
rom::RomResult readRomBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes);

}  // namespace cli

#pragma once

#include "Bytes.h"

#include <cstdint>
#include <string>

namespace rom {

// The most bytes a ROM image read whole may hold: 16 MiB, twice the largest
// Game Boy cartridge, and all that the three-byte offsets of an IPS patch
// can reach.
constexpr std::int64_t kMostRomBytes = 16 * 1024 * 1024;

// Reads the whole ROM file, only for reading, into bytes. Empty on success,
// else one sentence naming the file and what went wrong; bytes are left as
// they were on a failure.
std::string readRomImage(const std::string& path, files::Bytes& bytes);

}  // namespace rom

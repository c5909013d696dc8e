#pragma once

#include "rom/ByteRuns.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rom {

// The writes that give an image both right checksums: only the bytes of
// 0x14D to 0x14F that differ, neighbours in one run. Empty when both are
// right already. The image must hold the whole header.
std::vector<ByteRun> checksumRuns(std::span<const std::uint8_t> image);

// How many of the checksum bytes differ between two images that both hold
// the whole header.
std::size_t differingChecksumBytes(std::span<const std::uint8_t> image, std::span<const std::uint8_t> other);

// What fixChecksums found and did.
struct ChecksumFix {
    std::string problem;  // empty on success; else what went wrong and what became of the file
    std::uint8_t headerBefore = 0;
    std::uint8_t headerAfter = 0;
    std::uint16_t globalBefore = 0;
    std::uint16_t globalAfter = 0;
    std::size_t bytesWritten = 0;
};

// Reads the ROM file and writes both checksums into it where they are wrong,
// in place and flushed, and nothing else. A file too short to hold the
// header is refused.
ChecksumFix fixChecksums(const std::string& path);

// Empty when the image holds the whole header, else why the file is refused.
std::string headerProblem(const std::string& path, std::span<const std::uint8_t> image);

}  // namespace rom

/*
 * Reads the title and the two checksums out of a ROM image held in memory, works those checksums
 * out afresh, and writes them back. Stored and computed values come from separate functions, so a
 * caller can compare them. Apart from the global sum, the functions index the image without
 * looking at its size.
 */
#include "rom/RomHeader.h"

namespace rom::header {

std::string title(std::span<const std::uint8_t> rom)
{
    std::string text;
    for (std::size_t at = kTitle; at < kTitleEnd && rom[at] != 0; ++at) {
        text += static_cast<char>(rom[at]);
    }
    return text;
}

std::uint8_t headerChecksum(std::span<const std::uint8_t> rom)
{
    std::uint8_t sum = 0;
    for (std::size_t at = kTitle; at < kHeaderChecksum; ++at) {
        // The cast wraps the sum at 8 bits: 25 zero bytes take it from 0 down to -25, kept as
        // 0xE7.
        sum = static_cast<std::uint8_t>(sum - rom[at] - 1);
    }
    return sum;
}

std::uint16_t globalChecksum(std::span<const std::uint8_t> rom)
{
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < rom.size(); ++at) {
        if (at != kGlobalChecksum && at != kGlobalChecksum + 1) {
            sum = static_cast<std::uint16_t>(sum + rom[at]);
        }
    }
    return sum;
}

std::uint8_t storedHeaderChecksum(std::span<const std::uint8_t> rom)
{
    return rom[kHeaderChecksum];
}

std::uint16_t storedGlobalChecksum(std::span<const std::uint8_t> rom)
{
    return static_cast<std::uint16_t>(rom[kGlobalChecksum] << 8 | rom[kGlobalChecksum + 1]);
}

void setChecksums(std::span<std::uint8_t> rom)
{
    rom[kHeaderChecksum] = headerChecksum(rom);
    const std::uint16_t global = globalChecksum(rom);
    rom[kGlobalChecksum] = static_cast<std::uint8_t>(global >> 8);
    rom[kGlobalChecksum + 1] = static_cast<std::uint8_t>(global & 0xFF);
}

}  // namespace rom::header

#include "formats/patch/Crc32.h"

#include <array>
#include <cstddef>

namespace formats::patch {

namespace {

// Eight tables, so that the loop takes eight bytes a step; a patch is checked
// against the whole of a ROM up to three times, and this keeps that cheap.
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeTables()
{
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t crc = value;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        tables[0][value] = crc;
    }
    for (std::size_t table = 1; table < 8; ++table) {
        for (std::size_t value = 0; value < 256; ++value) {
            const std::uint32_t before = tables[table - 1][value];
            tables[table][value] = (before >> 8) ^ tables[0][before & 0xFF];
        }
    }
    return tables;
}

constexpr auto kTables = makeTables();

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous)
{
    std::uint32_t crc = ~previous;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        const std::uint32_t low = crc ^ (std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
        crc = kTables[7][low & 0xFF] ^ kTables[6][low >> 8 & 0xFF] ^ kTables[5][low >> 16 & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][bytes[at + 4]] ^ kTables[2][bytes[at + 5]] ^
              kTables[1][bytes[at + 6]] ^ kTables[0][bytes[at + 7]];
    }
    for (; at < bytes.size(); ++at) {
        crc = (crc >> 8) ^ kTables[0][(crc ^ bytes[at]) & 0xFF];
    }
    return ~crc;
}

}  // namespace formats::patch

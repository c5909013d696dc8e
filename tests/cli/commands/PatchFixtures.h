#pragma once

#include "tests/cli/CliTestSupport.h"

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

// What the tests of the patch commands share: CRC-32s worked out by zlib
// rather than by the code under test, and BPS patches put together by hand
// from the format's rules, so that a damaged one can still carry a right
// CRC-32 of its own.
namespace clitest {

inline std::uint32_t zlibCrc(const Bytes& bytes, std::size_t count)
{
    return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(count)));
}

inline std::uint32_t zlibCrc(const Bytes& bytes)
{
    return zlibCrc(bytes, bytes.size());
}

inline std::uint32_t le32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// "0x1A2B3C4D", as messages give a CRC-32.
inline std::string crcText(std::uint32_t crc)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(crc));
    return text;
}

// A BPS number: seven bits a byte, low first, the last byte's top bit set,
// each byte that goes on adding one.
inline void putBpsNumber(Bytes& out, std::uint64_t value)
{
    while (true) {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(static_cast<std::uint8_t>(0x80 | low));
            return;
        }
        out.push_back(low);
        --value;
    }
}

inline void putLe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A BPS patch of the given sizes and actions, with no metadata, the given
// CRC-32s of source and target and its own right CRC-32.
inline Bytes handMadeBps(std::uint64_t sourceSize, std::uint64_t targetSize, const Bytes& actions,
                         std::uint32_t sourceCrc, std::uint32_t targetCrc)
{
    Bytes patch{'B', 'P', 'S', '1'};
    putBpsNumber(patch, sourceSize);
    putBpsNumber(patch, targetSize);
    putBpsNumber(patch, 0);
    patch.insert(patch.end(), actions.begin(), actions.end());
    putLe32(patch, sourceCrc);
    putLe32(patch, targetCrc);
    putLe32(patch, zlibCrc(patch));
    return patch;
}

inline Bytes randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

}  // namespace clitest

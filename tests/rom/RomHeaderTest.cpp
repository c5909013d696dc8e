#include "rom/RomHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace h = rom::header;

// Only the header: 0x150 bytes.
std::vector<std::uint8_t> headerOnly(std::uint8_t fill)
{
    return std::vector<std::uint8_t>(h::kEnd, fill);
}

TEST(RomHeader, ChecksumsOfKnownImages)
{
    // Twenty-five zero bytes from 0x134 to 0x14C: 0 - 25 = 0xE7.
    EXPECT_EQ(h::headerChecksum(headerOnly(0x00)), 0xE7);
    // Twenty-five bytes of 0xFF: each subtracts 0x100, so nothing changes.
    EXPECT_EQ(h::headerChecksum(headerOnly(0xFF)), 0x00);

    // 0x150 bytes of 0x01 but the two checksum bytes: 334 = 0x014E.
    EXPECT_EQ(h::globalChecksum(headerOnly(0x01)), 0x014E);
    // 256 KiB of 0xFF: (2^18 - 2) x 255 is -510 modulo 65536, so 0xFE02.
    EXPECT_EQ(h::globalChecksum(std::vector<std::uint8_t>(256 * 1024, 0xFF)), 0xFE02);
}

TEST(RomHeader, SetChecksumsWritesBothSoThatTheyRead)
{
    std::vector<std::uint8_t> rom = headerOnly(0x01);
    h::setChecksums(rom);
    EXPECT_EQ(h::storedHeaderChecksum(rom), 0xE7 - 25);
    // The global sum counts the header checksum as it now stands.
    EXPECT_EQ(h::storedGlobalChecksum(rom), 0x014E - 1 + (0xE7 - 25));
    EXPECT_EQ(rom[h::kGlobalChecksum], 0x02);
    EXPECT_EQ(h::headerChecksum(rom), h::storedHeaderChecksum(rom));
    EXPECT_EQ(h::globalChecksum(rom), h::storedGlobalChecksum(rom));
}

TEST(RomHeader, TitleStopsAtTheFirstZeroOrAtTheColourFlag)
{
    std::vector<std::uint8_t> rom = headerOnly(0x00);
    const std::string demo = "BRIMVALE DEMO";
    std::copy(demo.begin(), demo.end(), rom.begin() + h::kTitle);
    rom[h::kColourFlag] = 0x80;
    EXPECT_EQ(h::title(rom), demo);

    const std::string full = "ABCDEFGHIJKLMNOP";
    std::copy(full.begin(), full.end(), rom.begin() + h::kTitle);
    EXPECT_EQ(h::title(rom), "ABCDEFGHIJKLMNO");
}

}  // namespace

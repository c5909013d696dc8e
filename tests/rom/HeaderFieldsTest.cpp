/*
 * Feeds single header bytes to three lookups, for colour support, cartridge type and ROM size, and
 * compares each answer with a table of expected ones. The lookups are independent of each other
 * and need no ROM file.
 */
#include "rom/HeaderFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using rom::header::cartridgeTypeName;
using rom::header::colourSupport;
using rom::header::statedRomSize;

// Each code against what the cartridge header documents for it, with the
// codes on either side of every edge.
TEST(HeaderFields, EachCodeReadsAsTheHeaderMeansIt)
{
    // Only 0xC0 itself means colour only. Its neighbours 0xBF and 0xC1 read like 0x80, so a plain
    // range check from 0xC0 upwards would fail.
    const std::vector<std::pair<std::uint8_t, std::string_view>> colours = {
        {0x00, "Game Boy"},
        {0x7F, "Game Boy"},
        {0x80, "Game Boy and Game Boy Color"},
        {0xBF, "Game Boy and Game Boy Color"},
        {0xC0, "Game Boy Color only"},
        {0xC1, "Game Boy and Game Boy Color"},
        {0xFF, "Game Boy and Game Boy Color"},
    };
    for (const auto& [flag, meaning] : colours) {
        // The cast makes a failure print the code as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(colourSupport(flag), meaning) << int(flag);
    }

    const std::vector<std::pair<std::uint8_t, std::string_view>> types = {
        {0x00, "ROM ONLY"},      {0x01, "MBC1"},         {0x03, "MBC1+RAM+BATTERY"},
        {0x04, ""},              {0x05, "MBC2"},         {0x07, ""},
        {0x0F, "MBC3+TIMER+BATTERY"}, {0x13, "MBC3+RAM+BATTERY"}, {0x14, ""},
        {0x19, "MBC5"},          {0x1B, "MBC5+RAM+BATTERY"}, {0x1E, "MBC5+RUMBLE+RAM+BATTERY"},
        {0x1F, ""},              {0x20, "MBC6"},         {0x21, ""},
        {0x22, "MBC7+SENSOR+RUMBLE+RAM+BATTERY"}, {0xFB, ""}, {0xFC, "POCKET CAMERA"},
        {0xFE, "HuC3"},          {0xFF, "HuC1+RAM+BATTERY"},
    };
    for (const auto& [type, name] : types) {
        EXPECT_EQ(cartridgeTypeName(type), name) << int(type);
    }

    // Codes 0x00 to 0x08 give 32768 shifted left by the code, so 0x05 gives 1048576. 0x52 to 0x54
    // are exceptions of 72, 80 and 96 banks of 16384 bytes.
    const std::vector<std::pair<std::uint8_t, std::optional<std::int64_t>>> sizes = {
        {0x00, 32768},   {0x01, 65536},   {0x05, 1048576}, {0x08, 8388608}, {0x09, std::nullopt},
        {0x51, std::nullopt}, {0x52, 1179648}, {0x53, 1310720}, {0x54, 1572864}, {0x55, std::nullopt},
        {0xFF, std::nullopt},
    };
    for (const auto& [code, size] : sizes) {
        EXPECT_EQ(statedRomSize(code), size) << int(code);
    }
}

}  // namespace

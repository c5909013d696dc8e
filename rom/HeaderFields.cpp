/*
 * Translates single cartridge header bytes into names and sizes, each function working from its
 * one byte alone. An unknown type gives an empty name and an unknown size code gives no value, so
 * callers have to allow for both; the colour flag has an answer for every value.
 */
#include "rom/HeaderFields.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rom::header {

namespace {

constexpr std::int64_t kKiB = 1024;

// The array's length is written out, so a new row needs it raised too.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 28> kCartridgeTypes = {{
    {0x00, "ROM ONLY"},
    {0x01, "MBC1"},
    {0x02, "MBC1+RAM"},
    {0x03, "MBC1+RAM+BATTERY"},
    {0x05, "MBC2"},
    {0x06, "MBC2+BATTERY"},
    {0x08, "ROM+RAM"},
    {0x09, "ROM+RAM+BATTERY"},
    {0x0B, "MMM01"},
    {0x0C, "MMM01+RAM"},
    {0x0D, "MMM01+RAM+BATTERY"},
    {0x0F, "MBC3+TIMER+BATTERY"},
    {0x10, "MBC3+TIMER+RAM+BATTERY"},
    {0x11, "MBC3"},
    {0x12, "MBC3+RAM"},
    {0x13, "MBC3+RAM+BATTERY"},
    {0x19, "MBC5"},
    {0x1A, "MBC5+RAM"},
    {0x1B, "MBC5+RAM+BATTERY"},
    {0x1C, "MBC5+RUMBLE"},
    {0x1D, "MBC5+RUMBLE+RAM"},
    {0x1E, "MBC5+RUMBLE+RAM+BATTERY"},
    {0x20, "MBC6"},
    {0x22, "MBC7+SENSOR+RUMBLE+RAM+BATTERY"},
    {0xFC, "POCKET CAMERA"},
    {0xFD, "BANDAI TAMA5"},
    {0xFE, "HuC3"},
    {0xFF, "HuC1+RAM+BATTERY"},
}};

}  // namespace

std::string_view colourSupport(std::uint8_t flag)
{
    // Bit 7 decides first; among the values that have it set only 0xC0 means colour only, so 0x80
    // and 0xC1 both give the combined name.
    if ((flag & 0x80) == 0) {
        return "Game Boy";
    }
    return flag == 0xC0 ? "Game Boy Color only" : "Game Boy and Game Boy Color";
}

std::string_view cartridgeTypeName(std::uint8_t type)
{
    const auto found = std::find_if(kCartridgeTypes.begin(), kCartridgeTypes.end(),
                                    [type](const auto& known) { return known.first == type; });
    return found == kCartridgeTypes.end() ? std::string_view() : found->second;
}

std::optional<std::int64_t> statedRomSize(std::uint8_t code)
{
    // 32 KiB doubled code times; three codes of early large cartridges count
    // banks of 16 KiB instead.
    if (code <= 0x08) {
        // Code 5 gives 32 KiB << 5 = 1 MiB, and the largest, 8, gives 8 MiB.
        return (32 * kKiB) << code;
    }
    switch (code) {
    case 0x52:
        return 72 * 16 * kKiB;
    case 0x53:
        return 80 * 16 * kKiB;
    case 0x54:
        return 96 * 16 * kKiB;
    default:
        return std::nullopt;
    }
}

}  // namespace rom::header

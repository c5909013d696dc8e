#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The cartridge header that every Game Boy ROM image carries at 0x100 to
// 0x14F, and the two checksums it holds.
namespace rom::header {

constexpr std::size_t kEntryPoint = 0x100;
constexpr std::size_t kLogo = 0x104;
constexpr std::size_t kTitle = 0x134;
constexpr std::size_t kTitleEnd = 0x143;  // a colour game's title stops before its colour flag
constexpr std::size_t kColourFlag = 0x143;
constexpr std::size_t kNewLicensee = 0x144;
constexpr std::size_t kSgbFlag = 0x146;
constexpr std::size_t kCartridgeType = 0x147;
constexpr std::size_t kRomSizeCode = 0x148;
constexpr std::size_t kRamSizeCode = 0x149;
constexpr std::size_t kDestination = 0x14A;
constexpr std::size_t kOldLicensee = 0x14B;
constexpr std::size_t kVersion = 0x14C;
constexpr std::size_t kHeaderChecksum = 0x14D;
constexpr std::size_t kGlobalChecksum = 0x14E;  // two bytes, high byte first
constexpr std::size_t kEnd = 0x150;             // the first byte after the header

// The title as text: the bytes from 0x134 up to the first zero, and never
// into the colour flag.
std::string title(std::span<const std::uint8_t> rom);

// What the console checks: 0 minus each byte of 0x134 to 0x14C, minus one
// for each. The image must hold the whole header.
std::uint8_t headerChecksum(std::span<const std::uint8_t> rom);

// The sum of every byte of the image but the two of the checksum itself,
// modulo 65536.
std::uint16_t globalChecksum(std::span<const std::uint8_t> rom);

std::uint8_t storedHeaderChecksum(std::span<const std::uint8_t> rom);
std::uint16_t storedGlobalChecksum(std::span<const std::uint8_t> rom);

// Writes both checksums into an image that holds the whole header: the
// header checksum first, since the global one counts it.
void setChecksums(std::span<std::uint8_t> rom);

}  // namespace rom::header

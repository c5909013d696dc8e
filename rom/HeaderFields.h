#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What the cartridge header's coded fields mean, for a reader of the header.
namespace rom::header {

// The colour flag at 0x143: bit 7 asks a Game Boy Color for its colour mode,
// and 0xC0 marks a game that runs on nothing else.
std::string_view colourSupport(std::uint8_t flag);

// The cartridge type at 0x147 by its usual name ("MBC5+RAM+BATTERY"); empty
// for a code that names no known type.
std::string_view cartridgeTypeName(std::uint8_t type);

// The ROM size in bytes that the code at 0x148 states, or nothing for a code
// that states none.
std::optional<std::int64_t> statedRomSize(std::uint8_t code);

}  // namespace rom::header

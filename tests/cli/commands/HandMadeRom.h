#pragma once

#include "tests/cli/CliTestSupport.h"

#include <cstdio>
#include <string>

// What the tests of the header commands share: a ROM whose header is made by
// hand, and its checksums worked out from the hardware's rules.
namespace clitest {

inline constexpr std::size_t kRomBytes = 0x8000;

// A ROM whose header is filled by hand, and whose checksums are worked out
// here from the hardware's rules rather than by the code under test.
inline Bytes handMadeRom()
{
    Bytes rom = patternBytes(kRomBytes, 7);
    const std::string title = "HACK TEST";
    for (std::size_t i = 0; i < 16; ++i) {
        rom[0x134 + i] = i < title.size() ? static_cast<std::uint8_t>(title[i]) : 0;
    }
    rom[0x143] = 0xC0;
    rom[0x147] = 0x1B;
    rom[0x148] = 0x00;
    rom[0x14D] = 0x00;
    rom[0x14E] = 0x12;
    rom[0x14F] = 0x34;
    return rom;
}

inline unsigned expectedHeaderChecksum(const Bytes& rom)
{
    int sum = 0;
    for (std::size_t at = 0x134; at <= 0x14C; ++at) {
        sum = sum - rom[at] - 1;
    }
    return static_cast<unsigned>(sum) & 0xFFu;
}

inline unsigned expectedGlobalChecksum(const Bytes& rom)
{
    unsigned long sum = 0;
    for (std::size_t at = 0; at < rom.size(); ++at) {
        sum += at == 0x14E || at == 0x14F ? 0 : rom[at];
    }
    return static_cast<unsigned>(sum & 0xFFFF);
}

inline std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace clitest

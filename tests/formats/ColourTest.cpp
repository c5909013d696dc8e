// The colour type's decoding of a Game Boy Color palette entry.

#include "formats/Colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace formats {
namespace {

// Each colour worked out by hand from its bits: c * 8 + c / 4 for each
// five-bit value, bit 15 left out.
struct WordCase {
    std::uint8_t low;
    std::uint8_t high;
    Argb colour;
};

TEST(GameBoyColour, ExpandsEachFiveBitValueAndIgnoresBit15)
{
    const std::vector<WordCase> cases = {
        {0x00, 0x00, argb(0, 0, 0)},
        {0xFF, 0x7F, argb(255, 255, 255)},
        {0xFF, 0xFF, argb(255, 255, 255)},  // bit 15 set
        {0x00, 0x80, argb(0, 0, 0)},        // only bit 15
        {0x1F, 0x00, argb(255, 0, 0)},      // red is bits 0 to 4
        {0xE0, 0x03, argb(0, 255, 0)},      // green is bits 5 to 9, across both bytes
        {0x00, 0x7C, argb(0, 0, 255)},      // blue is bits 10 to 14
        {0x21, 0x04, argb(8, 8, 8)},        // 1 in each: 8 + 0
        {0x01, 0xFA, argb(8, 132, 247)},    // red 1, green 16 (128 + 4), blue 30 (240 + 7), bit 15 set
        {0x63, 0x10, argb(24, 24, 33)},     // red 3 (24 + 0), green 3, blue 4 (32 + 1)
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << int(c.high) << int(c.low));
        EXPECT_EQ(gameBoyColour(c.low, c.high), c.colour);
    }
}

}  // namespace
}  // namespace formats

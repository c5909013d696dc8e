/*
 * Checks that kGbcPalette turns pairs of bytes into colours and back. Reading widens five-bit
 * channels to eight bits and writing rounds them down to five again, so one test takes each
 * five-bit value through both. Input with half a pair at its end must be refused.
 */
#include "formats/palette/GbcPalette.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::palette::kGbcPalette;
using namespace paletteTest;

TEST(GbcPalette, EachPairOfBytesIsALittleEndianColourOfFiveBitChannels)
{
    // The pair 1A 2B is the word 0x2B1A: red 26, green 24, blue 10. Widened by c * 8 + c / 4 they
    // give 208 + 6 = 214, 192 + 6 = 198 and 80 + 2 = 82.
    const Bytes dump = {0xFF, 0x7F, 0x00, 0x00, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x1A, 0x2B, 0xFF, 0xFF};
    const auto read = kGbcPalette.read(dump);
    ASSERT_TRUE(read.ok()) << read.refusal.why;
    EXPECT_EQ(coloursOf(read), (std::vector<formats::Argb>{argb(255, 255, 255), argb(0, 0, 0), argb(255, 0, 0),
                                                           argb(0, 255, 0), argb(0, 0, 255), argb(214, 198, 82),
                                                           argb(255, 255, 255)}));
    EXPECT_EQ(read.entries[5].origin, "byte 10");
}

TEST(GbcPalette, WritesEachChannelRoundedToFiveBits)
{
    // 214, 198, 82 are 26, 24, 10 widened; 128 is 15.56 of 31, 5 is 0.61 and
    // 7 is 0.85, rounded up; 4 is 0.49, rounded down.
    const std::vector<formats::Argb> colours = {argb(214, 198, 82), argb(128, 4, 5), argb(255, 255, 255),
                                                argb(0, 7, 0)};
    const std::vector<std::string> names(4);
    EXPECT_EQ(kGbcPalette.write(colours, names, ""), (Bytes{0x1A, 0x2B, 0x10, 0x04, 0xFF, 0x7F, 0x20, 0x00}));
}

TEST(GbcPalette, EveryFiveBitValueWidenedIsWrittenBackAsItself)
{
    // Values below 32 stay within red, the low five bits, so the high byte is 0.
    for (unsigned c = 0; c < 32; ++c) {
        const Bytes pair = {static_cast<std::uint8_t>(c), 0x00};
        const auto read = kGbcPalette.read(pair);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(kGbcPalette.write(coloursOf(read), std::vector<std::string>(1), ""), pair) << c;
    }
}

TEST(GbcPalette, AnOddLengthIsRefusedAtItsLastByte)
{
    const std::vector<RefusedFile> cases = {
        {"one byte", {0x00}, "byte 0", "an odd number of bytes, 1: its last byte has no pair"},
        {"four colours and a byte", Bytes(9, 0x11), "byte 8", "an odd number of bytes, 9"},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.label);
        expectRefused(kGbcPalette, refused);
    }
}

}  // namespace

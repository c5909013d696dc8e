/*
 * Pins down the conversions between a byte and its text of binary digits, the replacement of one
 * character in such a text, and the padding of hex texts. Each test walks a table of inputs with
 * expected results, or a computed range, and adds the failing input to the message where the
 * values alone would not identify it. Writing and reading bits are checked apart and then as a
 * round trip, so a mistake made the same way in both directions would still show up.
 */
#include "core/BitText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace modCore {
namespace {

TEST(ByteToBin, WritesEightBitsMostSignificantFirst)
{
    const struct {
        std::uint8_t value;
        const char* bits;
    } cases[] = {
        {0, "00000000"}, {1, "00000001"}, {128, "10000000"}, {255, "11111111"}, {197, "11000101"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteToBin(c.value), c.bits) << "value " << int(c.value);
    }
}

TEST(BinToByte, ReadsBitTexts)
{
    // A text shorter than eight characters is weighed from its right end, so "10" is 2 and not
    // 128. In "1x1" the weights are 4, 2 and 1, and the x adds nothing: 4 + 1 = 5. In "1 1 1 1 "
    // the ones stand at weights 128, 32, 8 and 2, which gives 170.
    const struct {
        const char* bits;
        int value;
    } cases[] = {
        {"", 0},
        {"1", 1},
        {"10", 2},
        {"11000101", 197},
        {"11111111", 255},
        {"100000001", 128},  // only the first eight characters count
        {"0000000011111111", 0},
        {"1x1", 5},          // characters other than "1" carry no weight
        {"2222222212", 0},
        {"1 1 1 1 ", 170},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinToByte(c.bits), c.value) << "bits \"" << c.bits << "\"";
    }
}

TEST(BinToByte, ReadsBackEveryByteToBinText)
{
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int value = 0; value <= 255; ++value) {
        EXPECT_EQ(BinToByte(ByteToBin(static_cast<std::uint8_t>(value))), value);
    }
}

TEST(ReplaceChar, ReplacesOneCharacterOfAnEightCharacterText)
{
    // Positions count from 1 at the left end, so position 1 is the bit of weight 128 and position
    // 8 the bit of weight 1.
    const struct {
        const char* text;
        const char* replacement;
        int position;
        const char* result;
    } cases[] = {
        {"00000000", "1", 1, "10000000"},
        {"00000000", "1", 8, "00000001"},
        {"11111111", "0", 4, "11101111"},
        {"11111111", "0", 5, "11110111"},
        {"01010101", "1", 1, "11010101"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceChar(c.text, c.replacement, static_cast<std::uint8_t>(c.position)), c.result)
            << c.text << " position " << c.position;
    }
}

TEST(ReplaceChar, SameCharacterLeavesTextUnchanged)
{
    for (const std::string text : {"00000000", "11111111", "11000101"}) {
        for (int position = 1; position <= 8; ++position) {
            // Positions start at 1 and string indexes at 0, hence the shift by one.
            const std::string same(1, text[position - 1]);
            EXPECT_EQ(ReplaceChar(text, same, static_cast<std::uint8_t>(position)), text)
                << text << " position " << position;
        }
    }
}

// Outside the eight-character use the cuts still follow the fixed bounds 1
// and 8 rather than the text's length.
TEST(ReplaceChar, FollowsFixedBoundsOnOtherTexts)
{
    // The part kept in front is position - 1 characters, and the part kept behind is the text's
    // length less the position. For "abcdefghij" at 3 that is "ab" and the last 10 - 3 = 7
    // characters, "defghij". From position 8 on the part behind is dropped, even when characters
    // remain there.
    const struct {
        const char* text;
        const char* replacement;
        int position;
        const char* result;
    } cases[] = {
        {"00000000", "1", 0, "100000000"},       // nothing before, the whole text after
        {"abcdefgh", "XY", 3, "abXYdefgh"},      // the replacement goes in whole
        {"abcdefgh", "", 3, "abdefgh"},
        {"abcdefgh", "X", 9, "abcdefghX"},       // nothing after from position 8 on
        {"abcdefgh", "X", 255, "abcdefghX"},
        {"abcdefghij", "X", 8, "abcdefgX"},      // a longer text loses its tail at 8
        {"abcdefghij", "X", 3, "abXdefghij"},    // but keeps it below 8
        {"ab", "X", 5, "abX"},                   // a tail of negative length is empty
        {"ab", "X", 2, "aX"},
        {"ab", "X", 1, "Xb"},
        {"", "X", 7, "X"},
        {"", "X", 0, "X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceChar(c.text, c.replacement, static_cast<std::uint8_t>(c.position)), c.result)
            << "\"" << c.text << "\" position " << c.position;
    }
}

TEST(PadHex, PadsToWidthTwoFourOrSixOnly)
{
    // A text already as long as the width, or longer, stays whole. An empty text is not padded,
    // and a width other than 2, 4 or 6 leaves the text as it is.
    const struct {
        const char* hex;
        int width;
        const char* result;
    } cases[] = {
        {"C", 2, "0C"},
        {"1F", 4, "001F"},
        {"C0000", 6, "0C0000"},
        {"F", 6, "00000F"},
        {"ABCDEF", 6, "ABCDEF"},
        {"1234567", 6, "1234567"},
        {"", 6, ""},
        {"", 2, ""},
        {"AB", 2, "AB"},
        {"A", 3, "A"},
        {"A", 0, "A"},
        {"A", 8, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadHex(c.hex, static_cast<std::uint8_t>(c.width)), c.result)
            << "\"" << c.hex << "\" width " << c.width;
    }
}

}  // namespace
}  // namespace modCore

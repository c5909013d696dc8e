/*
 * Checks two parsers of unsigned 64-bit numbers: one that picks decimal or hexadecimal by the
 * prefix, and one that is told the base. Both must take the whole text or give no value, so signs,
 * spaces and trailing characters are refused and nothing is cut short or wrapped round.
 */
#include "core/WholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace modCore {
namespace {

struct WholeCase {
    std::string_view text;
    std::optional<std::uint64_t> value;
};

TEST(WholeNumberValue, DecimalWithLeadingZerosOrHexadecimalAfter0xAndNothingElse)
{
    // A leading zero does not mean octal: "010" is 10, not 8. The largest value, 2^64 - 1, is
    // accepted in both notations and the next one is refused. The last case gives its length
    // explicitly, so that the zero byte after the 7 is part of the text.
    const WholeCase cases[] = {
        {"7", 7}, {"07", 7}, {"0007", 7}, {"010", 10}, {"0", 0}, {"000", 0}, {"0x7", 7}, {"0X7", 7},
        {"0x07", 7}, {"0x10", 16}, {"0x1f2a0", 0x1F2A0}, {"0X1F2A0", 0x1F2A0}, {"0x0", 0},
        {"18446744073709551615", UINT64_MAX}, {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"18446744073709551616", std::nullopt}, {"0x10000000000000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt}, {"0x", std::nullopt}, {"0X", std::nullopt}, {"x7", std::nullopt},
        {"+7", std::nullopt}, {"-7", std::nullopt}, {"-0", std::nullopt}, {"0x-7", std::nullopt},
        {"0x+7", std::nullopt}, {" 7", std::nullopt}, {"7 ", std::nullopt}, {"\t7", std::nullopt},
        {"0x 7", std::nullopt}, {"1e1", std::nullopt}, {"7.0", std::nullopt}, {"7,", std::nullopt},
        {"1F", std::nullopt}, {"0x7g", std::nullopt}, {"0x0x7", std::nullopt}, {"00x7", std::nullopt},
        {"0b11", std::nullopt}, {"0o7", std::nullopt}, {"$1F", std::nullopt}, {"#1F", std::nullopt},
        {std::string_view("7\0", 2), std::nullopt},
    };
    for (const WholeCase& c : cases) {
        EXPECT_EQ(wholeNumberValue(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(DigitsValue, DigitsOfTheBaseOnly)
{
    EXPECT_EQ(digitsValue("255", 10), 255u);
    EXPECT_EQ(digitsValue("0255", 10), 255u);
    EXPECT_EQ(digitsValue("fF", 16), 255u);
    EXPECT_EQ(digitsValue("ff", 10), std::nullopt);
    // The base is given by the caller, so a prefix is not skipped here: x is no hexadecimal digit.
    EXPECT_EQ(digitsValue("0x1", 16), std::nullopt);
    EXPECT_EQ(digitsValue("", 10), std::nullopt);
    EXPECT_EQ(digitsValue("-1", 10), std::nullopt);
    EXPECT_EQ(digitsValue("+1", 10), std::nullopt);
    EXPECT_EQ(digitsValue("1 ", 10), std::nullopt);
    EXPECT_EQ(digitsValue("18446744073709551616", 10), std::nullopt);
}

}  // namespace
}  // namespace modCore

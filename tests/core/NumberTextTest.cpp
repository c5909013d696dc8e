/*
 * Covers the way from typed text to a number, from there to an integer within bounds, and back to
 * decimal or hex text. The parser takes the longest number it can read at the start of a text and
 * gives 0 when there is none, so it reports no errors. Rounding sends halves to the even
 * neighbour, and clamping follows rounding. Most tables hold boundary cases, where a simpler
 * conversion would give another result.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace modCore {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct NumberCase {
    const char* text;
    double value;
};

// The clause goes into the failure message, since the tests share this one loop and its line
// number would not tell them apart.
void expectNumbers(const char* clause, std::initializer_list<NumberCase> cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(leadingNumber(c.text), c.value) << clause << ": \"" << c.text << "\"";
    }
}

TEST(LeadingNumber, IgnoresBlanksAnywhere)
{
    // Blanks and tabs are skipped even inside a number, so "2 e 3" reads as 2e3 = 2000. A line
    // break is not skipped: it ends the number.
    expectNumbers("blanks", {
        {" 12", 12}, {"12 ", 12}, {" 1 2", 12}, {"\t7", 7}, {"1\t0", 10},
        {"- 5", -5}, {" +3.5e1 ", 35}, {"1 . 5", 1.5}, {"2 e 3", 2000}, {"1e - 2", 0.01},
    });
}

TEST(LeadingNumber, ReadsOneOptionalSign)
{
    // After one sign a digit or a point has to follow, so "+-1" holds no number and gives 0. In
    // "1-2" the second sign comes after a digit and merely ends the number.
    expectNumbers("signs", {
        {"+4", 4}, {"-4", -4}, {"-0.25", -0.25}, {"+-1", 0}, {"-+1", 0}, {"--1", 0}, {"1-2", 1}, {"1+2", 1},
    });
}

TEST(LeadingNumber, ReadsOnePointAndAFraction)
{
    expectNumbers("points", {
        {"12.4", 12.4}, {".5", 0.5}, {"5.", 5}, {"-.5", -0.5}, {"1.2.3", 1.2}, {"007", 7}, {"0.125", 0.125},
    });
}

TEST(LeadingNumber, ReadsAnExponentOnlyWithDigits)
{
    // An exponent mark without digits is dropped and the number before it stands, so "1e+" is 1.
    // The exponent is whole: "1e2.5" stops at the point and gives 100.
    expectNumbers("exponents", {
        {"2e3", 2000}, {"2E3", 2000}, {"1e+2", 100}, {"1e-2", 0.01}, {"5.e2", 500}, {".5e1", 5},
        {"1e", 1}, {"1e+", 1}, {"1e-", 1}, {"1ex", 1}, {"1e5x", 100000}, {"1e2e3", 100}, {"1e2.5", 100},
    });
}

TEST(LeadingNumber, StopsAtTheFirstCharacterThatCannotContinue)
{
    // Hex notation is not read: "0x1A" yields the 0 in front of the x. A comma is no decimal sign
    // either, so "1,5" is 1.
    expectNumbers("stops", {
        {"12abc", 12}, {"1,5", 1}, {"3;4", 3}, {"9%", 9}, {"1\n2", 1}, {"0x10", 0}, {"0x1A", 0}, {"10h", 10},
    });
}

TEST(LeadingNumber, GivesZeroWithoutANumber)
{
    // A point or an exponent needs a digit in the mantissa to count. The words for infinity and
    // NaN, which strtod accepts, give 0 here.
    expectNumbers("no number", {
        {"", 0}, {"   ", 0}, {"abc", 0}, {"-", 0}, {"+", 0}, {".", 0}, {"-.", 0}, {"e5", 0}, {".e5", 0},
        {"inf", 0}, {"-inf", 0}, {"infinity", 0}, {"nan", 0}, {"NaN", 0}, {"&H10", 0}, {"&O7", 0}, {"\n5", 0},
    });
}

TEST(LeadingNumber, LongAndExtremeNumbersStayFinitelyDefined)
{
    const std::string manyNines(400, '9');
    const std::string tinyFraction = "0." + std::string(400, '0') + "1";
    // The value is 10^1000 * 10^-1000 = 1. Digits and exponent have to be weighed together,
    // because 10^1000 alone already overflows a double.
    const std::string longOne = "1" + std::string(1000, '0') + "e-1000";
    // Forty digits do not fit a 64-bit integer, so the exponent cannot simply be summed up in one.
    const std::string longExponent = "1e" + std::string(40, '9');
    // The exponent alone points the wrong way in these two.
    const std::string smallDespiteExponent = "0." + std::string(1000, '0') + "1e650";
    // This is 10^(1000 - 650) = 10^350, above the largest double. The one before is 10^(-1001 +
    // 650) = 10^-351, below the smallest.
    const std::string largeDespiteExponent = "1" + std::string(1000, '0') + "e-650";
    // The temporary strings live until the end of this full expression, so their c_str() pointers
    // stay valid throughout the call.
    expectNumbers("extremes", {
        {manyNines.c_str(), kInfinity},
        {("-" + manyNines).c_str(), -kInfinity},
        {tinyFraction.c_str(), 0},
        {longOne.c_str(), 1},
        {"1e400", kInfinity},
        {"-1e400", -kInfinity},
        {"1e-400", 0},
        {"0.001e-330", 0},
        {longExponent.c_str(), kInfinity},
        {smallDespiteExponent.c_str(), 0},
        {largeDespiteExponent.c_str(), kInfinity},
        {("1e-" + std::string(40, '9')).c_str(), 0},
        {("0e" + std::string(40, '9')).c_str(), 0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    });
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign kept on underflow needs its own check.
    EXPECT_TRUE(std::signbit(leadingNumber("-1e-400")));
}

TEST(RoundHalfEven, SendsHalvesToTheEvenNeighbour)
{
    // 0.49999999999999994 is the double just below one half; adding 0.5 and cutting off the
    // fraction would give 1. 4503599627370495.5 is 2^52 - 0.5, and from 2^52 on doubles have no
    // fraction left.
    const struct {
        double value;
        double rounded;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {12.5, 12},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {12.4, 12},
        {12.6, 13},
        {-12.6, -13},
        {0.49999999999999994, 0},
        {4503599627370495.5, 4503599627370496},
        {4503599627370494.5, 4503599627370494},
        {1e300, 1e300},
        {kInfinity, kInfinity},
        {-kInfinity, -kInfinity},
    };
    // The results must not depend on the rounding mode of the floating-point environment, so the
    // table runs under all four.
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& c : cases) {
            EXPECT_EQ(roundHalfEven(c.value), c.rounded) << "value " << c.value << " mode " << mode;
        }
    }
    // The mode belongs to the thread and would otherwise carry over into the tests that run next.
    std::fesetround(FE_TONEAREST);
}

TEST(RoundClamped, RoundsThenClampsIncludingInfinities)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Rounding comes first: 255.5 becomes 256 and is then cut to 255. 9223372036854775808.0 is
    // 2^63, one more than kMax, and converting it to std::int64_t would be undefined, so the
    // bounds must be applied before the conversion. NaN counts as 0 and is then clamped, giving 1
    // for the range from 1 to 255.
    const struct {
        double value;
        std::int64_t low;
        std::int64_t high;
        std::int64_t result;
    } cases[] = {
        {12.5, 0, 255, 12},
        {254.5, 0, 255, 254},
        {255.5, 0, 255, 255},
        {300, 0, 255, 255},
        {-1, 0, 255, 0},
        {-0.5, 0, 255, 0},
        {1e9, -32768, 32767, 32767},
        {-1e9, -32768, 32767, -32768},
        {kInfinity, 0, 255, 255},
        {-kInfinity, 0, 255, 0},
        {1e30, kMin, kMax, kMax},
        {-1e30, kMin, kMax, kMin},
        {9223372036854775808.0, kMin, kMax, kMax},
        {-9223372036854775808.0, kMin, kMax, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 1, 255, 1},
        {std::numeric_limits<double>::quiet_NaN(), -5, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundClamped(c.value, c.low, c.high), c.result)
            << "value " << c.value << " in [" << c.low << ", " << c.high << "]";
    }
}

TEST(DecimalText, WritesPlainDecimal)
{
    // The smallest value has no positive counterpart in 64 bits, so writing it by negating first
    // would overflow.
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {255, "255"},
        {-1, "-1"},
        {786432, "786432"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimalText(c.value), c.text);
    }
}

TEST(HexText, WritesUpperCaseWithoutLeadingZeros)
{
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {10, "A"}, {255, "FF"}, {786432, "C0000"}, {816768, "C7680"}, {0xABCDEF, "ABCDEF"},
        {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexText(c.value), c.text);
    }
}

// Zeros in front up to the width asked for, never a digit cut off.
TEST(HexNumber, PadsToTheWidthAndNeverCuts)
{
    const struct {
        std::uint64_t value;
        int digits;
        const char* number;
    } cases[] = {
        {0, 1, "0x0"},           {0, 4, "0x0000"},       {0x4D, 2, "0x4D"},
        {0x4D, 4, "0x004D"},     {0x1F2A0, 1, "0x1F2A0"}, {0x1F2A0, 4, "0x1F2A0"},
        {0xABCDEF, 6, "0xABCDEF"}, {std::numeric_limits<std::uint64_t>::max(), 2, "0xFFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexNumber(c.value, c.digits), c.number) << c.value << " in " << c.digits;
        // Both functions must agree on padding and differ only in the prefix.
        EXPECT_EQ("0x" + hexDigits(c.value, c.digits), c.number);
    }
}

}  // namespace
}  // namespace modCore

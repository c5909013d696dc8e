// Feeds arbitrary texts to the number reader and the rounding that turns its
// result into bytes and 16-bit integers, and checks what must hold for every
// text: never NaN, the same value as a plain reading of the accepted prefix,
// rounding to the nearest integer with halves to even, clamping into range.

#include "core/NumberText.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using Int64Limits = std::numeric_limits<std::int64_t>;

// Every int64 and every double must convert to the comparison type exactly.
static_assert(std::numeric_limits<long double>::digits >= 64, "long double must hold every int64 exactly");

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool isSign(char ch) { return ch == '+' || ch == '-'; }

// The reading rule done the obvious way: drop every blank, take the longest
// prefix of the form [sign] digits [. digits] [e [sign] digits] that has at
// least one mantissa digit, and let the C library convert it. It shares
// nothing with the reader under test but the rule.
double referenceNumber(std::string_view input)
{
    std::string packed;
    for (const char ch : input) {
        if (!isBlank(ch)) packed.push_back(ch);
    }
    const auto digitsFrom = [&packed](std::size_t at) {
        while (at < packed.size() && isDigit(packed[at])) ++at;
        return at;
    };

    std::size_t end = 0;
    if (end < packed.size() && isSign(packed[end])) ++end;
    const std::size_t integerEnd = digitsFrom(end);
    std::size_t mantissaDigits = integerEnd - end;
    end = integerEnd;
    if (end < packed.size() && packed[end] == '.') {
        const std::size_t fractionEnd = digitsFrom(end + 1);
        mantissaDigits += fractionEnd - (end + 1);
        end = fractionEnd;
    }
    if (mantissaDigits == 0) return 0.0;

    if (end < packed.size() && (packed[end] == 'e' || packed[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < packed.size() && isSign(packed[exponent])) ++exponent;
        const std::size_t exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent) end = exponentEnd;
    }

    const std::string prefix = packed.substr(0, end);
    char* stop = nullptr;
    const double value = std::strtod(prefix.c_str(), &stop);
    fuzzCheck(stop == prefix.c_str() + prefix.size(), "the reference converts its whole prefix", input);
    return value;
}

bool isPlainDecimal(const std::string& text, std::int64_t value)
{
    const std::size_t digitsStart = value < 0 ? 1 : 0;
    if (value < 0 && (text.empty() || text[0] != '-')) return false;
    if (text.size() <= digitsStart) return false;
    if (!std::all_of(text.begin() + std::ptrdiff_t(digitsStart), text.end(), isDigit)) return false;
    return text.size() == digitsStart + 1 || text[digitsStart] != '0';
}

void checkClamped(double value, std::int64_t low, std::int64_t high, std::string_view input)
{
    const std::int64_t result = modCore::roundClamped(value, low, high);
    fuzzCheck(low <= result && result <= high, "roundClamped stays within its bounds", input);

    // In the default floating-point mode nearbyint rounds halves to even.
    const long double nearest = std::isnan(value) ? 0.0L : static_cast<long double>(std::nearbyint(value));
    const long double expected = std::clamp(nearest, static_cast<long double>(low), static_cast<long double>(high));
    fuzzCheck(static_cast<long double>(result) == expected, "roundClamped is the nearest integer, clamped", input);
}

void checkRounding(double value, std::string_view input)
{
    if (!std::isnan(value)) {
        fuzzCheck(modCore::roundHalfEven(value) == std::nearbyint(value),
                  "roundHalfEven gives the nearest integer, halves to even", input);
    }
    checkClamped(value, 0, 255, input);
    checkClamped(value, -32768, 32767, input);
    checkClamped(value, Int64Limits::min(), Int64Limits::max(), input);

    // Whole numbers written as text read back as themselves.
    constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;
    const std::int64_t whole = modCore::roundClamped(value, -kExactInDouble, kExactInDouble);
    const std::string text = modCore::decimalText(whole);
    fuzzCheck(isPlainDecimal(text, whole), "decimalText is digits only, with a sign only when negative", input);
    fuzzCheck(modCore::leadingNumber(text) == static_cast<double>(whole), "decimalText reads back as its value", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const double value = modCore::leadingNumber(input);
    fuzzCheck(!std::isnan(value), "leadingNumber never gives NaN", input);
    fuzzCheck(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(referenceNumber(input)),
              "leadingNumber equals the reference reading of the accepted prefix", input);
    checkRounding(value, input);

    // The same bytes taken as raw numbers reach what no text gives quickly:
    // NaN, subnormals, and bounds anywhere in the int64 range.
    if (size >= 3 * sizeof(std::uint64_t)) {
        double raw = 0;
        std::int64_t first = 0;
        std::int64_t second = 0;
        std::memcpy(&raw, data, sizeof raw);
        std::memcpy(&first, data + 8, sizeof first);
        std::memcpy(&second, data + 16, sizeof second);
        checkRounding(raw, input);
        checkClamped(raw, std::min(first, second), std::max(first, second), input);
    }
    return 0;
}

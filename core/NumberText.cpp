#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace modCore {

namespace {

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Walks a text through the accepted form of a number, skipping blanks
// wherever they stand, and keeps only the characters that belong to it.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}

    double read()
    {
        if (peekIs([](char ch) { return ch == '+' || ch == '-'; })) {
            negative_ = next() == '-';
            if (negative_) {
                clean_.push_back('-');
            }
        }
        readMantissa();
        if (!hasMantissaDigits_) {
            return 0.0;
        }
        readExponent();
        return convert();
    }

private:
    // The next character that is not a blank, or '\0' at the end.
    char peek()
    {
        while (position_ < text_.size() && isBlank(text_[position_])) {
            ++position_;
        }
        return position_ < text_.size() ? text_[position_] : '\0';
    }

    template <typename Predicate>
    bool peekIs(Predicate predicate)
    {
        const char ch = peek();
        return ch != '\0' && predicate(ch);
    }

    char next()
    {
        const char ch = peek();
        ++position_;
        return ch;
    }

    void readMantissa()
    {
        while (peekIs(isDigit)) {
            const char digit = next();
            clean_.push_back(digit);
            hasMantissaDigits_ = true;
            if (digit != '0' || seenNonZero_) {
                seenNonZero_ = true;
                ++significantIntegerDigits_;
            }
        }
        if (peek() != '.') {
            return;
        }
        next();
        clean_.push_back('.');
        while (peekIs(isDigit)) {
            const char digit = next();
            clean_.push_back(digit);
            hasMantissaDigits_ = true;
            if (digit != '0') {
                seenNonZero_ = true;
            } else if (!seenNonZero_) {
                ++leadingFractionZeros_;
            }
        }
    }

    // An exponent counts only once at least one of its digits follows, so
    // "1e" and "1e+" read as 1.
    void readExponent()
    {
        if (!peekIs([](char ch) { return ch == 'e' || ch == 'E'; })) {
            return;
        }
        next();
        bool negativeExponent = false;
        if (peekIs([](char ch) { return ch == '+' || ch == '-'; })) {
            negativeExponent = next() == '-';
        }
        if (!peekIs(isDigit)) {
            return;
        }
        clean_.push_back('e');
        if (negativeExponent) {
            clean_.push_back('-');
        }
        while (peekIs(isDigit)) {
            const char digit = next();
            clean_.push_back(digit);
            // Any exponent this large already decides overflow or underflow.
            exponent_ = std::min<long long>(exponent_ * 10 + (digit - '0'), kExponentCap);
        }
        if (negativeExponent) {
            exponent_ = -exponent_;
        }
    }

    double convert() const
    {
        double value = 0.0;
        const char* first = clean_.data();
        const char* last = clean_.data() + clean_.size();
        const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            return outOfRangeValue();
        }
        return value;
    }

    // from_chars leaves the value untouched when it does not fit, so the
    // number's decimal magnitude tells overflow from underflow.
    double outOfRangeValue() const
    {
        const long long magnitude = significantIntegerDigits_ > 0
            ? exponent_ + significantIntegerDigits_
            : exponent_ - leadingFractionZeros_;
        const double unsignedValue = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative_ ? -unsignedValue : unsignedValue;
    }

    static constexpr long long kExponentCap = 1'000'000'000'000LL;

    std::string_view text_;
    std::size_t position_ = 0;
    std::string clean_;
    bool negative_ = false;
    bool hasMantissaDigits_ = false;
    bool seenNonZero_ = false;
    long long significantIntegerDigits_ = 0;
    long long leadingFractionZeros_ = 0;
    long long exponent_ = 0;
};

}  // namespace

double leadingNumber(std::string_view text)
{
    return NumberScanner(text).read();
}

double roundHalfEven(double value)
{
    // floor and the subtraction below are exact, so the result does not
    // depend on the floating-point rounding mode.
    if (!std::isfinite(value)) {
        return value;
    }
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1.0;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

std::int64_t roundClamped(double value, std::int64_t low, std::int64_t high)
{
    // NaN has no nearest integer; it counts as 0 like a text without a number.
    const double rounded = std::isnan(value) ? 0.0 : roundHalfEven(value);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (rounded >= kTwoTo63) {
        return high;
    }
    if (rounded < -kTwoTo63) {
        return low;
    }
    return std::clamp(static_cast<std::int64_t>(rounded), low, high);
}

std::string decimalText(std::int64_t value)
{
    std::array<char, 24> buffer{};
    const std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string hexDigits(std::uint64_t value, int digits)
{
    std::array<char, 16> buffer{};
    const std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    std::string text(buffer.data(), result.ptr);
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
        return ch >= 'a' && ch <= 'f' ? static_cast<char>(ch - 'a' + 'A') : ch;
    });
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

std::string hexNumber(std::uint64_t value, int digits)
{
    return "0x" + hexDigits(value, digits);
}

std::string hexText(std::uint32_t value)
{
    return hexDigits(value, 1);
}

}  // namespace modCore

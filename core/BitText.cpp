#include "core/BitText.h"

#include <algorithm>
#include <cstddef>

namespace modCore {

namespace {

constexpr std::size_t kBitTextLength = 8;

}  // namespace

std::string ByteToBin(std::uint8_t value)
{
    std::string bits(kBitTextLength, '0');
    for (std::size_t k = 0; k < kBitTextLength; ++k) {
        if ((value >> (kBitTextLength - 1 - k)) & 1u) {
            bits[k] = '1';
        }
    }
    return bits;
}

std::uint8_t BinToByte(std::string_view bits)
{
    // A short text reads as if padded with "0" in front; those padding
    // characters carry no weight, so only the text's own characters are read.
    const std::size_t padding = kBitTextLength - std::min(bits.size(), kBitTextLength);
    unsigned value = 0;
    for (std::size_t k = padding; k < kBitTextLength; ++k) {
        if (bits[k - padding] == '1') {
            value |= 1u << (kBitTextLength - 1 - k);
        }
    }
    return static_cast<std::uint8_t>(value);
}

std::string ReplaceChar(std::string_view text, std::string_view replacement, std::uint8_t position)
{
    // The head and tail are cut as if the text were always eight characters
    // long; on a shorter text a tail with a negative length is just empty.
    const std::size_t headLength = position > 1 ? std::min<std::size_t>(position - 1u, text.size()) : 0;
    std::size_t tailLength = 0;
    if (position < kBitTextLength && text.size() > position) {
        tailLength = text.size() - position;
    }

    std::string result;
    result.reserve(headLength + replacement.size() + tailLength);
    result.append(text.substr(0, headLength));
    result.append(replacement);
    result.append(text.substr(text.size() - tailLength));
    return result;
}

std::string PadHex(std::string_view hex, std::uint8_t width)
{
    const bool paddedWidth = width == 2 || width == 4 || width == 6;
    if (!paddedWidth || hex.empty() || hex.size() >= width) {
        return std::string(hex);
    }
    std::string padded(width - hex.size(), '0');
    padded.append(hex);
    return padded;
}

}  // namespace modCore

// Feeds arbitrary texts, replacements, positions and widths to the bit-text
// routines. Each routine must keep to its rule on any input without reading
// outside it, and the path that painting takes (byte to bit text, replace one
// character, back to a byte) must change exactly the one bit.

#include "core/BitText.h"
#include "core/NumberText.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A part of the input in its own allocation of exactly its size, so that
// AddressSanitizer sees a read past its end instead of the neighbouring bytes.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view part) : bytes_(new char[part.size()]), size_(part.size())
    {
        std::copy(part.begin(), part.end(), bytes_.get());
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

std::string_view bitOf(bool one) { return one ? "1" : "0"; }

// Every byte, every position and both characters: the whole input space of
// the painting path, small enough to walk once before fuzzing starts.
void checkEveryByte()
{
    for (int value = 0; value <= 255; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const std::string bits = modCore::ByteToBin(byte);
        const std::string_view label = bits;
        fuzzCheck(bits.size() == 8, "ByteToBin gives eight characters", label);
        for (std::size_t k = 0; k < 8; ++k) {
            fuzzCheck(bits[k] == bitOf((value >> (7 - k)) & 1)[0], "character k of ByteToBin is bit 8-k", label);
        }
        fuzzCheck(modCore::BinToByte(bits) == byte, "BinToByte reads ByteToBin back", label);

        for (int position = 1; position <= 8; ++position) {
            for (const bool one : {false, true}) {
                const std::string replaced = modCore::ReplaceChar(bits, bitOf(one), static_cast<std::uint8_t>(position));
                fuzzCheck(replaced.size() == 8, "ReplaceChar on a bit text keeps eight characters", label);
                const unsigned mask = 1u << (8 - position);
                const unsigned expected = one ? (unsigned(value) | mask) : (unsigned(value) & ~mask);
                fuzzCheck(modCore::BinToByte(replaced) == expected, "ReplaceChar changes exactly bit 8-p", label);
            }
        }
    }
}

std::uint8_t referenceBinToByte(std::string_view bits)
{
    std::string padded(8 - std::min<std::size_t>(bits.size(), 8), '0');
    padded.append(bits.substr(0, 8));
    unsigned value = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        if (padded[k] == '1') value += 128u >> k;
    }
    return static_cast<std::uint8_t>(value);
}

void checkReplaceChar(std::string_view text, std::string_view replacement, std::uint8_t position, std::string_view input)
{
    const std::string result = modCore::ReplaceChar(text, replacement, position);

    // Head: the first p-1 characters (all of a shorter text). Tail: the last
    // (length - p) characters, only while p < 8 and there are any.
    const std::size_t head = position <= 1 ? 0 : std::min<std::size_t>(position - 1u, text.size());
    const std::size_t tail = position < 8 && text.size() > position ? text.size() - position : 0;
    fuzzCheck(result.size() == head + replacement.size() + tail, "ReplaceChar has head + replacement + tail characters", input);
    fuzzCheck(std::string_view(result).substr(0, head) == text.substr(0, head), "ReplaceChar keeps the head", input);
    fuzzCheck(std::string_view(result).substr(head, replacement.size()) == replacement,
              "ReplaceChar puts the replacement whole after the head", input);
    fuzzCheck(std::string_view(result).substr(head + replacement.size()) == text.substr(text.size() - tail),
              "ReplaceChar ends with the tail", input);

    if (text.size() == 8 && replacement.size() == 1 && position >= 1 && position <= 8) {
        std::string expected(text);
        expected[position - 1u] = replacement[0];
        fuzzCheck(result == expected, "ReplaceChar on eight characters replaces character p only", input);
    }
}

void checkPadHex(std::string_view text, std::uint8_t width, std::string_view input)
{
    const std::string result = modCore::PadHex(text, width);
    const bool pads = (width == 2 || width == 4 || width == 6) && !text.empty() && text.size() < width;
    if (!pads) {
        fuzzCheck(result == text, "PadHex leaves other texts and widths unchanged", input);
        return;
    }
    fuzzCheck(result.size() == width, "PadHex pads to the width", input);
    const std::string_view padding = std::string_view(result).substr(0, width - text.size());
    fuzzCheck(std::all_of(padding.begin(), padding.end(), [](char ch) { return ch == '0'; }),
              "PadHex pads with leading zeros only", input);
    fuzzCheck(std::string_view(result).substr(width - text.size()) == text, "PadHex keeps the text after the padding", input);
}

// The address label's path: an offset as upper-case hexadecimal padded to six.
void checkOffsetText(std::uint32_t offset, std::string_view input)
{
    const std::string hex = modCore::hexText(offset);
    fuzzCheck(!hex.empty() && hex.size() <= 8, "hexText gives one to eight characters", input);
    fuzzCheck(std::all_of(hex.begin(), hex.end(), [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }),
              "hexText uses upper-case hexadecimal digits", input);
    fuzzCheck(hex == "0" || hex[0] != '0', "hexText has no leading zeros", input);

    const std::string padded = modCore::PadHex(hex, 6);
    fuzzCheck(padded.size() == std::max<std::size_t>(6, hex.size()), "PadHex of an offset has at least six characters", input);
    fuzzCheck(std::strtoul(padded.c_str(), nullptr, 16) == offset, "the padded offset reads back as the offset", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    checkEveryByte();
    return 0;
}

// Input: position, width, replacement length, then the replacement and the
// text. Bytes that are missing count as 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto header = [&](std::size_t at) { return at < size ? data[at] : std::uint8_t{0}; };
    const std::uint8_t position = header(0);
    const std::uint8_t width = header(1);
    const std::string_view rest = size > 3 ? input.substr(3) : std::string_view();
    const std::size_t replacementLength = std::min<std::size_t>(header(2), rest.size());

    const ExactCopy replacement(rest.substr(0, replacementLength));
    const ExactCopy text(rest.substr(replacementLength));
    const ExactCopy whole(input);

    fuzzCheck(modCore::BinToByte(text.view()) == referenceBinToByte(text.view()),
              "BinToByte sums the weights of the first eight characters that are 1", input);
    fuzzCheck(modCore::BinToByte(whole.view()) == referenceBinToByte(whole.view()),
              "BinToByte sums the weights of the first eight characters that are 1", input);
    checkReplaceChar(text.view(), replacement.view(), position, input);
    checkPadHex(text.view(), width, input);
    checkPadHex(whole.view(), width, input);

    std::uint32_t offset = 0;
    std::memcpy(&offset, data, std::min(size, sizeof offset));
    checkOffsetText(offset, input);
    return 0;
}

#include "formats/palette/PaletteText.h"

#include "core/Quoted.h"
#include "core/WholeNumber.h"

#include <array>

namespace formats::palette::text {

namespace {

// The carriage return counts as a blank, which is how a Windows line end disappears: linesOf cuts
// at \n and leaves the \r on the line.
constexpr std::string_view kBlanks = " \t\r\f\v";

}  // namespace

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string quotedPart(std::string_view text)
{
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) {
        return modCore::quoted(text);
    }
    std::size_t cut = kLongest;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut moves back to the
    // byte that begins one: a two-byte character at 39 and 40 is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return modCore::quoted(text.substr(0, cut)) + "...";
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    // A last line end adds no empty line: "a\n" is one line, "a\n\nb" is three.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    while (true) {
        const std::size_t first = text.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            return words;
        }
        text.remove_prefix(first);
        const std::size_t end = text.find_first_of(kBlanks);
        words.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
}

std::string lineName(std::size_t number)
{
    return "line " + std::to_string(number);
}

std::string endOfLines(std::size_t lineCount)
{
    return lineCount == 0 ? "is empty: it holds" : "ends at line " + std::to_string(lineCount) + " with";
}

std::optional<Argb> decimalColour(const std::vector<std::string_view>& words, std::string& why)
{
    if (words.size() < 3) {
        why = "a colour line needs red, green and blue, each from 0 to 255";
        return std::nullopt;
    }
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<std::uint64_t> value = modCore::digitsValue(words[i], 10);
        if (!value || *value > 255) {
            why = quotedPart(words[i]) + " is not a colour value from 0 to 255";
            return std::nullopt;
        }
        parts[i] = static_cast<int>(*value);
    }
    return argb(parts[0], parts[1], parts[2]);
}

std::optional<Argb> hexColourValue(std::string_view text)
{
    const std::optional<std::uint64_t> digits =
        text.size() == 7 && text[0] == '#' ? modCore::digitsValue(text.substr(1), 16) : std::nullopt;
    if (!digits) {
        return std::nullopt;
    }
    const std::uint64_t value = *digits;
    return argb(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

}  // namespace formats::palette::text

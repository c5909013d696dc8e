#pragma once

#include "formats/Colour.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the palette formats of text lines share: lines, words, numbers,
// colours and places as messages name them.
namespace formats::palette::text {

// The bytes of a file as text.
std::string_view asText(std::span<const std::uint8_t> bytes);

// A line or a word of it as a message quotes it, escaped: long texts are
// cut before a character, so that a damaged file cannot flood the terminal
// and the cut shows no broken byte that the file does not hold.
std::string quotedPart(std::string_view text);

std::string_view trimmed(std::string_view text);

// The lines of a text after a byte order mark, a Windows line end counted as one.
std::vector<std::string_view> linesOf(std::string_view text);

// The words of a line, separated by blanks.
std::vector<std::string_view> wordsOf(std::string_view text);

// "line 5".
std::string lineName(std::size_t number);

// How a message on too few colours names the end of a text of lineCount
// lines: "is empty: it holds" or "ends at line 5 with".
std::string endOfLines(std::size_t lineCount);

// Red, green and blue from 0 to 255 as the first three words of a line; in
// why, the reason when they are not.
std::optional<Argb> decimalColour(const std::vector<std::string_view>& words, std::string& why);

// "#RRGGBB", either case, as an opaque colour; nothing for any other text.
std::optional<Argb> hexColourValue(std::string_view text);

}  // namespace formats::palette::text

/*
 * Builds the pieces of palette messages: places, refusals, counts and shortened quotations.
 */
#include "formats/palette/PaletteBytes.h"

#include "core/Quoted.h"

#include <utility>

namespace formats::palette::bytes {

std::string byteName(std::size_t offset)
{
    return "byte " + std::to_string(offset);
}

PaletteRead refusal(std::string where, std::string why)
{
    PaletteRead read;
    read.refusal = {std::move(where), std::move(why)};
    return read;
}

std::string colourCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " colour" : " colours");
}

std::string quotedPart(std::string_view text)
{
    // The limit counts bytes: a text of 40 is quoted whole, while one of 41 becomes its first 40,
    // quoted, with the dots after them.
    constexpr std::size_t kLongest = 40;
    return text.size() <= kLongest ? modCore::quoted(text) : modCore::quoted(text.substr(0, kLongest)) + "...";
}

}  // namespace formats::palette::bytes

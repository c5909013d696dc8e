#include "formats/palette/ColourListPalette.h"

#include "core/NumberText.h"
#include "formats/palette/PaletteText.h"

namespace formats::palette {

namespace {

using namespace text;

// Blank lines are passed over, and so is a comma that ends a line, but an
// empty place before a comma is refused, since passing over it would give
// every later colour another index.
PaletteRead readList(const std::vector<std::string_view>& lines, bool inArgument)
{
    PaletteRead read;
    const auto refused = [&read](std::string where, std::string why) {
        read.entries.clear();
        read.refusal = {std::move(where), std::move(why)};
        return read;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view rest = lines[i];
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = trimmed(rest.substr(0, comma));
            const std::string where = inArgument ? "item " + std::to_string(read.entries.size() + 1) : lineName(i + 1);
            if (item.empty() && comma != std::string_view::npos) {
                return refused(where, "the place between commas is empty; give a colour #RRGGBB there");
            }
            if (!item.empty()) {
                const std::optional<Argb> colour = hexColourValue(item);
                if (!colour) {
                    return refused(where, quotedPart(item) + " is not a colour #RRGGBB");
                }
                read.entries.push_back({*colour, where});
            }
            if (comma == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
    if (!inArgument) {
        read.ending = endOfLines(lines.size());
    }
    return read;
}

PaletteRead readColourList(std::span<const std::uint8_t> bytes)
{
    return readList(linesOf(asText(bytes)), false);
}

// A colour a line; the names and title have no place in the format.
std::vector<std::uint8_t> writeColourList(std::span<const Argb> colours, std::span<const std::string>, std::string_view)
{
    std::string file;
    for (const Argb colour : colours) {
        file += '#';
        file += modCore::hexDigits(colour & 0xFFFFFF, 6);
        file += '\n';
    }
    return {file.begin(), file.end()};
}

}  // namespace

PaletteRead readColourItems(std::string_view list)
{
    return readList({list}, true);
}

extern const PaletteFormat kColourListPalette{
    .name = "list of colours",
    .formatName = "hex",
    .extensions = {".hex"},
    .example = "colours.txt",
    .description = "#RRGGBB colours separated by commas or new lines.",
    .read = readColourList,
    .writes = true,
    .write = writeColourList,
};

}  // namespace formats::palette

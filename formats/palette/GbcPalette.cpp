#include "formats/palette/GbcPalette.h"

#include "formats/palette/PaletteBytes.h"

namespace formats::palette {

namespace {

using bytes::byteName;

PaletteRead readGbc(std::span<const std::uint8_t> file)
{
    if (file.size() % 2 != 0) {
        return bytes::refusal(byteName(file.size() - 1),
                              "a Game Boy Color palette is two bytes a colour, and the file holds an odd number of "
                              "bytes, " + std::to_string(file.size()) + ": its last byte has no pair");
    }
    PaletteRead read;
    read.entries.reserve(file.size() / 2);
    for (std::size_t at = 0; at < file.size(); at += 2) {
        read.entries.push_back({gameBoyColour(file[at], file[at + 1]), byteName(at)});
    }
    return read;
}

// Each 8-bit channel becomes the nearest five-bit value, c * 31 / 255
// rounded; alpha has no place in the format.
std::vector<std::uint8_t> writeGbc(std::span<const Argb> colours, std::span<const std::string>, std::string_view)
{
    std::vector<std::uint8_t> file;
    file.reserve(2 * colours.size());
    for (const Argb colour : colours) {
        const unsigned word = bytes::gameBoyWord(colour);
        file.push_back(static_cast<std::uint8_t>(word));
        file.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return file;
}

}  // namespace

// Any even number of bytes is a dump, so only the extension says a file is
// one.
extern const PaletteFormat kGbcPalette{
    .name = "Game Boy Color palette dump",
    .formatName = "gbcpal",
    .extensions = {".gbcpal", ".bin"},
    .example = "game.gbcpal",
    .description = "two bytes a colour as the console's palette memory holds it: little-endian, red in bits 0 to 4, "
                   "green in 5 to 9, blue in 10 to 14; written, each channel is rounded to five bits.",
    .read = readGbc,
    .writes = true,
    .write = writeGbc,
    .channelBits = 5,
};

}  // namespace formats::palette

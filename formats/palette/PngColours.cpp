#include "PngColours.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace formats::palette {

namespace {

constexpr std::size_t kColoursTaken = 4;

}  // namespace

PaletteRead coloursOfImage(const formats::Image& image)
{
    PaletteRead read;
    if (image.indexed) {
        read.entries.reserve(image.palette.size());
        for (std::size_t i = 0; i < image.palette.size(); ++i) {
            read.entries.push_back({image.palette[i], "palette index " + std::to_string(i)});
        }
        return read;
    }
    // A damaged image may hold fewer colours than its size says: only those
    // it holds are looked at.
    const std::size_t width = image.width > 0 ? static_cast<std::size_t>(image.width) : 0;
    const std::size_t pixels = width == 0 || image.height <= 0
                                   ? 0
                                   : std::min(image.colours.size(), width * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0; i < pixels && read.entries.size() < kColoursTaken; ++i) {
        const Argb colour = image.colours[i];
        const bool seen = std::any_of(read.entries.begin(), read.entries.end(),
                                      [colour](const Entry& entry) { return entry.colour == colour; });
        if (alphaOf(colour) == 255 && !seen) {
            read.entries.push_back(
                {colour, "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")"});
        }
    }
    return read;
}

}  // namespace formats::palette

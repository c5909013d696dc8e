#include "formats/palette/PngColours.h"

#include "core/Quoted.h"
#include "formats/image/Png.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace formats::palette {

namespace {

constexpr std::size_t kColoursTaken = 4;

// An image of more pixels than this is no palette: it is refused before its
// pixels are decoded.
constexpr std::uint64_t kMostPixels = 4 * 1024 * 1024;

bool recognisesPng(std::span<const std::uint8_t> bytes)
{
    const std::span<const std::uint8_t> signature = image::kPngFormat.signature;
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

PaletteRead readPngColours(std::span<const std::uint8_t> bytes)
{
    const image::ImageRead image = image::readPng("the file", bytes, [](int width, int height) {
        const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        return pixels <= kMostPixels ? std::string()
                                     : "the image has " + modCore::groupedNumber(pixels) + " pixels, more than the " +
                                           modCore::groupedNumber(kMostPixels) + " a palette is taken from";
    });
    if (!image.ok()) {
        const std::string& why = image.refusal.why;
        PaletteRead read;
        read.refusal = {"as an image", why.substr(0, why.size() - (why.ends_with('.') ? 1 : 0))};
        return read;
    }
    return coloursOfImage(image.image);
}

}  // namespace

PaletteRead coloursOfImage(const formats::image::Image& image)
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

extern const PaletteFormat kPngColoursPalette{
    .name = "PNG image",
    .formatName = "png",
    .extensions = {".png"},
    .example = "sprite.png",
    .description = "the palette of an indexed PNG in order, or the first four distinct colours of any other.",
    .read = readPngColours,
    .recognisedByContent = true,
    .recognises = recognisesPng,
};

}  // namespace formats::palette

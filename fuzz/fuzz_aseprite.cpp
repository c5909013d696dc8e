// Feeds arbitrary bytes to the Aseprite reader as an image file. Whatever
// the bytes, the reader must come back within the fuzzer's memory and time
// limits with an image or a refusal shown escaped. The file's first frame
// count decides the frames asked for: a file of six frames is read whole
// and then frame by frame, and each frame read alone must be its rows of the
// whole, pixel for pixel, with the same palette; a file of one frame is read
// whole and as any frame, the same both ways. The pixels are compared as
// they look, every fully transparent colour being the same, wherever every
// index of the whole lies in its palette. An image read has the size the
// size check saw, and a palette image of at most 256 colours whose indices
// all lie in its palette is written again and read back as it was.

#include "formats/image/AsepriteFile.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kMostSide = 256;
constexpr int kSpriteFrames = 6;

formats::image::ImageRead readWith(std::span<const std::uint8_t> bytes, formats::image::FrameChoice frames,
                                   std::optional<std::pair<int, int>>& seen)
{
    seen.reset();
    const formats::image::SizeCheck sizeCheck = [&seen](int width, int height) {
        seen = std::pair(width, height);
        return width <= kMostSide && height <= kMostSide * kSpriteFrames ? std::string() : std::string("too large");
    };
    return formats::image::readAseprite("\"in.aseprite\"", bytes, sizeCheck, frames);
}

void checkImage(const formats::image::Image& image, std::string_view input)
{
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    fuzzCheck(image.width > 0 && image.height > 0, "an image read is not empty", input);
    if (image.indexed) {
        fuzzCheck(image.indices.size() == pixels && image.colours.empty(), "a palette image has an index a pixel", input);
    } else {
        fuzzCheck(image.colours.size() == pixels && image.indices.empty() && image.palette.empty(),
                  "a colour image has a colour a pixel and no palette", input);
    }
}

// Rows first to first + count - 1 of the image, as an image of their own.
formats::image::Image rowsOf(const formats::image::Image& image, int first, int count)
{
    formats::image::Image part = image;
    part.height = count;
    const auto from = static_cast<std::ptrdiff_t>(first) * image.width;
    const auto to = from + static_cast<std::ptrdiff_t>(count) * image.width;
    if (image.indexed) {
        part.indices.assign(image.indices.begin() + from, image.indices.begin() + to);
    } else {
        part.colours.assign(image.colours.begin() + from, image.colours.begin() + to);
    }
    return part;
}

bool sameImage(const formats::image::Image& a, const formats::image::Image& b)
{
    return a.width == b.width && a.height == b.height && a.indexed == b.indexed && a.palette == b.palette &&
           a.indices == b.indices && a.colours == b.colours;
}

// What a pixel looks like: its colour, any fully transparent one counting
// as the same; an index beyond the palette as itself.
std::optional<formats::Argb> lookOf(const formats::image::Image& image, std::size_t pixel, int& beyond)
{
    beyond = -1;
    if (!image.indexed) {
        const formats::Argb colour = image.colours[pixel];
        return formats::alphaOf(colour) == 0 ? 0 : colour;
    }
    const auto entry = static_cast<std::size_t>(image.indices[pixel]);
    if (entry >= image.palette.size()) {
        beyond = image.indices[pixel];
        return std::nullopt;
    }
    return formats::alphaOf(image.palette[entry]) == 0 ? 0 : image.palette[entry];
}

// A frame alone may see through to the transparent index where the whole
// needs an entry of its own for it, or each pixel its colour where a full
// palette has no room for one: the pixels are compared as they look.
bool samePixels(const formats::image::Image& alone, const formats::image::Image& rows)
{
    if (alone.width != rows.width || alone.height != rows.height) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(alone.width) * static_cast<std::size_t>(alone.height);
    for (std::size_t i = 0; i < count; ++i) {
        int beyondAlone = -1;
        int beyondRows = -1;
        if (lookOf(alone, i, beyondAlone) != lookOf(rows, i, beyondRows) || beyondAlone != beyondRows) {
            return false;
        }
    }
    return true;
}

// Whether every index of a palette image lies in its palette: an image
// with one beyond it is refused by the import wherever it stands, so that
// only the others must look the same frame by frame.
bool withinPalette(const formats::image::Image& image)
{
    return std::ranges::all_of(image.indices, [&image](std::uint8_t index) { return index < image.palette.size(); });
}

void checkRewrite(const formats::image::Image& image, int frames, std::string_view input)
{
    if (!image.indexed || image.palette.empty() || image.palette.size() > 256) return;
    if (!withinPalette(image)) return;
    const formats::image::ImageWrite written = formats::image::writeAseprite(image, {frames, 150, "label"});
    fuzzCheck(written.ok(), "a palette image of at most 256 colours is written", input);
    std::optional<std::pair<int, int>> seen;
    const formats::image::ImageRead again = readWith(written.bytes, {frames, std::nullopt}, seen);
    fuzzCheck(again.ok() && sameImage(again.image, image), "a written image reads back as it was", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::span<const std::uint8_t> bytes(data, size);
    const int count = size >= 8 ? data[6] | data[7] << 8 : 0;
    const int whole = count == 1 ? 1 : kSpriteFrames;
    std::optional<std::pair<int, int>> seen;
    const formats::image::ImageRead read = readWith(bytes, {whole, std::nullopt}, seen);
    if (!read.ok()) {
        fuzzCheckShown(read.refusal.text(), "a refusal of a file is shown escaped", input);
    } else {
        checkImage(read.image, input);
        fuzzCheck(seen == std::pair(read.image.width, read.image.height), "the size check saw the image's size", input);
        checkRewrite(read.image, whole, input);
    }
    for (int frame = 0; frame < kSpriteFrames; ++frame) {
        const formats::image::ImageRead alone = readWith(bytes, {kSpriteFrames, frame}, seen);
        if (!alone.ok()) {
            fuzzCheckShown(alone.refusal.text(), "a refusal of a frame is shown escaped", input);
            fuzzCheck(!read.ok(), "every frame of a file read whole is read alone", input);
            continue;
        }
        checkImage(alone.image, input);
        if (read.ok() && withinPalette(read.image)) {
            const int height = read.image.height / whole;
            fuzzCheck(samePixels(alone.image, rowsOf(read.image, count == 1 ? 0 : frame * height, height)),
                      "a frame read alone is its rows of the whole", input);
        }
    }
    return 0;
}

// Feeds images made from arbitrary bytes to the reduction of an enlarged
// image (formats::image::scaledDown) and checks it against a plain reading of what
// it must do: an image whose every n x n block holds one value (one palette
// index, or one colour, fully transparent pixels being one colour whatever
// their red, green and blue) comes back with each block's value; any other
// is refused, naming the first such block in reading order of blocks.
//
// The bytes: a flag byte (bit 0: a palette image), the factor, the width and
// height in blocks, then one value a block of the small image, then any
// number of (x, y, value) triples that overwrite single pixels of the
// enlarged one, so that good and refused images both come often.

#include "formats/image/Scaling.h"
#include "fuzz/FuzzCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using formats::Argb;
using formats::image::Image;

// Colours that pair up in every way the rule tells apart: two opaque, two
// fully transparent of other red, green and blue, two semi-transparent that
// differ only in alpha.
constexpr std::array<Argb, 6> kColours = {0xFFFFFFFFu, 0xFF000000u, 0x00000000u, 0x00FFFFFFu, 0x80090909u, 0x81090909u};

bool sameValue(const Image& image, std::size_t a, std::size_t b)
{
    if (image.indexed) {
        return image.indices[a] == image.indices[b];
    }
    const Argb first = image.colours[a];
    const Argb second = image.colours[b];
    return first == second || (first >> 24 == 0 && second >> 24 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size < 4) return 0;
    const bool indexed = (data[0] & 1) != 0;
    const int n = formats::image::kMinScale + data[1] % (formats::image::kMaxScale - formats::image::kMinScale + 1);
    const int columns = 1 + data[2] % 8;
    const int rows = 1 + data[3] % 8;
    std::size_t at = 4;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };

    Image big;
    big.width = columns * n;
    big.height = rows * n;
    big.indexed = indexed;
    const auto pixels = static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height);
    if (indexed) {
        big.palette.assign(kColours.begin(), kColours.begin() + 4);
        big.indices.resize(pixels);
    } else {
        big.colours.resize(pixels);
    }
    const auto put = [&](std::size_t pixel, std::uint8_t value) {
        if (indexed) {
            big.indices[pixel] = value % 6;  // 4 and 5 lie beyond the palette
        } else {
            big.colours[pixel] = kColours[value % kColours.size()];
        }
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::uint8_t value = next();
            for (int y = row * n; y < (row + 1) * n; ++y) {
                for (int x = column * n; x < (column + 1) * n; ++x) {
                    put(static_cast<std::size_t>(y * big.width + x), value);
                }
            }
        }
    }
    while (at + 3 <= size) {
        const int x = next() % big.width;
        const int y = next() % big.height;
        put(static_cast<std::size_t>(y * big.width + x), next());
    }

    // The first block, in reading order of blocks, that holds two values.
    int badRow = -1;
    int badColumn = -1;
    for (int row = 0; row < rows && badRow < 0; ++row) {
        for (int column = 0; column < columns && badRow < 0; ++column) {
            const auto corner = static_cast<std::size_t>(row * n * big.width + column * n);
            for (int y = row * n; y < (row + 1) * n && badRow < 0; ++y) {
                for (int x = column * n; x < (column + 1) * n; ++x) {
                    if (!sameValue(big, corner, static_cast<std::size_t>(y * big.width + x))) {
                        badRow = row;
                        badColumn = column;
                        break;
                    }
                }
            }
        }
    }

    const formats::image::ScaledDown down = formats::image::scaledDown(big, n);
    if (badRow >= 0) {
        fuzzCheck(!down.ok(), "an image with a block of two values is refused", input);
        const std::string side = std::to_string(n);
        const std::string place = "the " + side + " x " + side + " block at (" + std::to_string(badColumn) + ", " +
                                  std::to_string(badRow) + ")";
        fuzzCheck(down.refusal.text().starts_with(place), "the refusal names the first block of two values", input);
        return 0;
    }
    fuzzCheck(down.ok(), "an image of one value a block is taken", input);
    const Image& small = down.image;
    fuzzCheck(small.width == columns && small.height == rows && small.indexed == indexed,
              "the small image has one pixel a block", input);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto corner = static_cast<std::size_t>(row * n * big.width + column * n);
            const auto pixel = static_cast<std::size_t>(row * columns + column);
            fuzzCheck(indexed ? small.indices[pixel] == big.indices[corner] : small.colours[pixel] == big.colours[corner],
                      "each pixel of the small image is its block's value", input);
        }
    }
    return 0;
}

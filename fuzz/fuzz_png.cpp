// Feeds arbitrary bytes to the PNG reader as an image file and compares what
// it reads with a plain reading of the same bytes (PlainPng.h: libpng's
// classic decoder without transformations, each sample unpacked, widened,
// rounded and keyed transparent by hand). Whatever the bytes, the reader
// must come back within the fuzzer's memory and time limits with the plain
// reading's image, pixel for pixel (a palette image with its palette and raw
// indices), or with a refusal shown escaped; an image the plain reading
// decodes whole is not refused. Each pixel's colour is then looked up by
// the import colour rule, with and without a palette, and checked against
// the rule written out plainly.

#include "exchange/DisplayColours.h"
#include "formats/image/Png.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/PlainPng.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::Argb;

// Larger than any sprite image, so that the decoding of every colour type,
// depth and interlace is reached, yet small enough to stay quick.
constexpr int kMostSide = 256;

// The colour index of a pixel: fully transparent is 0, any other alpha but
// opaque has none, and an opaque colour is its place in the table, or
// without a palette one of the greys, brightest first.
std::optional<int> plainIndex(Argb pixel, const std::optional<exchange::FourColours>& palette)
{
    if (pixel >> 24 == 0) return 0;
    if (pixel >> 24 != 0xFF) return std::nullopt;
    const std::vector<Argb> display = {0xFFFFFFFFu, 0xFFFFC080u, 0xFFFF0000u, 0xFF000000u};
    const std::vector<Argb> table = palette ? std::vector<Argb>(palette->begin(), palette->end()) : display;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == pixel) return static_cast<int>(i);
    }
    if (palette) return std::nullopt;
    const std::vector<Argb> greys = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};
    for (std::size_t i = 0; i < greys.size(); ++i) {
        if (greys[i] == pixel) return static_cast<int>(i);
    }
    return std::nullopt;
}

void checkColourRule(const std::vector<Argb>& pixels, std::string_view input)
{
    const exchange::ColourRule plainRule;
    // A palette of the image's own first colours, made opaque, so that its
    // colours are met.
    exchange::FourColours own{};
    for (std::size_t i = 0; i < own.size(); ++i) own[i] = (pixels.empty() ? 0 : pixels[i % pixels.size()]) | 0xFF000000u;
    const exchange::ColourRule ownRule(own);
    for (const Argb pixel : pixels) {
        fuzzCheck(plainRule.indexOf(pixel) == plainIndex(pixel, std::nullopt),
                  "a pixel's colour index without a palette is the rule's", input);
        fuzzCheck(ownRule.indexOf(pixel) == plainIndex(pixel, own), "a pixel's colour index with a palette is the rule's",
                  input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const formats::image::SizeCheck sizeCheck = [](int width, int height) {
        return width > 0 && height > 0 && width <= kMostSide && height <= kMostSide ? std::string()
                                                                                    : std::string("too large");
    };
    const formats::image::ImageRead read = formats::image::readPng("\"in.png\"", std::span(data, size), sizeCheck);
    const plainPng::Decoded plain = plainPng::decode(std::span(data, size), kMostSide);
    if (!read.ok()) {
        fuzzCheckShown(read.refusal.text(), "a refusal of an image is shown escaped", input);
        if (read.refusal.text() == "too large") {
            fuzzCheck(plain.ok && (plain.width > kMostSide || plain.height > kMostSide),
                      "only an image too large by its header is refused by the size check", input);
        } else {
            if (plain.ok) std::fprintf(stderr, "the reader: %s\n", read.refusal.text().c_str());
            fuzzCheck(!plain.ok, "an image that libpng decodes whole is read", input);
        }
        return 0;
    }
    if (!plain.ok) std::fprintf(stderr, "the plain reading: %s\n", plain.error.c_str());
    fuzzCheck(plain.ok, "an image read is one that libpng decodes whole", input);
    const formats::image::Image& image = read.image;
    fuzzCheck(static_cast<png_uint_32>(image.width) == plain.width &&
                  static_cast<png_uint_32>(image.height) == plain.height,
              "an image read has the header's width and height", input);
    fuzzCheck(image.indexed == plain.indexed, "a palette image is read as one, and only a palette image", input);
    std::vector<Argb> pixels;
    if (image.indexed) {
        fuzzCheck(image.colours.empty(), "a palette image has no colour a pixel", input);
        fuzzCheck(image.palette == plain.palette, "a palette image's palette is the file's, with tRNS's alphas", input);
        fuzzCheck(image.indices == plain.indices, "a palette image's indices are the file's, in place", input);
        for (const int index : image.indices) {
            if (static_cast<std::size_t>(index) < image.palette.size()) pixels.push_back(image.palette[index]);
        }
    } else {
        fuzzCheck(image.indices.empty() && image.palette.empty(), "a colour image has no palette", input);
        fuzzCheck(image.colours == plain.colours,
                  "each pixel's colour is the file's samples widened or rounded to 8 bits, keyed by tRNS", input);
        pixels = image.colours;
    }
    checkColourRule(pixels, input);
    return 0;
}

// Feeds arbitrary bytes to the PNG reader as an image file. Whatever the
// bytes, the reader must come back with an image or a refusal, within the
// fuzzer's memory and time limits (a chunk length that the decoder would
// allocate whole is such a finding); a refusal is shown escaped, and an
// image holds one index or colour for each of its pixels.

#include "FuzzCheck.h"
#include "Png.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Larger than any sprite image, so that the decoding of every colour
    // type, depth and interlace is reached, yet small enough to stay quick.
    const formats::SizeCheck sizeCheck = [](int width, int height) {
        return width > 0 && height > 0 && width <= 256 && height <= 256 ? std::string() : std::string("too large");
    };
    const formats::ImageRead read = formats::readPng("\"in.png\"", std::span(data, size), sizeCheck);
    if (!read.problem.empty()) {
        fuzzCheckShown(read.problem, "a refusal of an image is shown escaped", input);
        return 0;
    }
    const formats::Image& image = read.image;
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    fuzzCheck(image.width > 0 && image.height > 0, "an image read has a width and a height", input);
    if (image.indexed) {
        fuzzCheck(image.indices.size() == pixels && image.colours.empty(), "a palette image has one index a pixel", input);
        fuzzCheck(image.palette.size() <= 256, "a palette holds at most 256 colours", input);
        for (const int index : image.indices) {
            fuzzCheck(index >= 0 && index <= 255, "an index is a byte", input);
        }
    } else {
        fuzzCheck(image.colours.size() == pixels && image.indices.empty(), "a colour image has one colour a pixel", input);
    }
    return 0;
}

// Feeds arbitrary bytes to every row of the palette table, reader and recogniser, and
// to the colours of an image built from them. A read either gives colours,
// each with its place, or a refusal with its place and reason and no colour;
// a format that is written gives back, from what it wrote, the colours it
// read, and recognises what it wrote.

#include "AsmPalette.h"
#include "ColourListPalette.h"
#include "FuzzCheck.h"
#include "GimpPalette.h"
#include "Image.h"
#include "JascPalette.h"
#include "PaletteFormats.h"
#include "PngColours.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::Argb;
using formats::palette::PaletteFormat;
using formats::palette::PaletteRead;

// The rows that recognise a file by its first line or its signature, and
// so also take a damaged one, so that their readers name the damage.
bool recognisesByItsStart(const PaletteFormat& format)
{
    using namespace formats::palette;
    return &format == &kAsmPalette || &format == &kGimpPalette || &format == &kJascPalette ||
           &format == &kColourListPalette || &format == &kPngColoursPalette;
}

std::vector<Argb> coloursOf(const PaletteRead& read)
{
    std::vector<Argb> colours;
    for (const formats::palette::Entry& entry : read.entries) colours.push_back(entry.colour);
    return colours;
}

void checkShape(const PaletteRead& read, std::string_view input)
{
    if (!read.ok()) {
        fuzzCheck(!read.where.empty() && !read.why.empty(), "a refusal names its place and its reason", input);
        fuzzCheck(read.entries.empty(), "a refusal gives no colour", input);
        return;
    }
    for (const formats::palette::Entry& entry : read.entries) {
        fuzzCheck(!entry.origin.empty(), "every colour read names its place", input);
        fuzzCheck(formats::alphaOf(entry.colour) == 255, "a palette file's colours are opaque", input);
    }
}

void checkRow(const PaletteFormat& format, std::span<const std::uint8_t> bytes, std::string_view input)
{
    const bool recognised = format.recognises != nullptr && format.recognises(bytes);
    const PaletteRead read = format.read(bytes);
    checkShape(read, input);
    // The binary formats are told by content only when the whole file reads.
    if (!recognisesByItsStart(format)) {
        fuzzCheck(!recognised || read.ok(), "a binary format recognises only a file that it reads", input);
    }
    if (format.write == nullptr || !read.ok()) return;

    // Names from the input itself, so that any bytes, UTF-8 or not, are
    // written where the format keeps names.
    std::vector<std::string> names;
    names.reserve(read.entries.size());
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        names.emplace_back(input.substr(i % (input.size() + 1), i % 17));
    }
    const std::vector<Argb> colours = coloursOf(read);
    const std::vector<std::uint8_t> written = format.write(colours, names, input);
    const PaletteRead again = format.read(written);
    fuzzCheck(again.ok(), "what a format wrote is read", input);
    fuzzCheck(coloursOf(again) == colours, "what a format wrote is read as the colours it was given", input);
    // A text of no colour is only comments, which no format can be told by.
    if (format.recognises != nullptr && !colours.empty()) {
        fuzzCheck(format.recognises(written), "a format recognises what it wrote of a colour or more", input);
    }
}

// An image of up to 7 x 7 pixels from the input: its first bytes say the
// size and kind, the rest are colours or a palette and indices.
void checkImage(std::span<const std::uint8_t> bytes, std::string_view input)
{
    if (bytes.size() < 3) return;
    formats::Image image;
    image.width = bytes[0] % 8;
    image.height = bytes[1] % 8;
    image.indexed = (bytes[2] & 1) != 0;
    std::vector<Argb> values;
    for (std::size_t at = 3; at + 4 <= bytes.size(); at += 4) {
        Argb value = 0;
        std::memcpy(&value, &bytes[at], 4);
        values.push_back(value);
    }
    if (image.indexed) {
        image.palette = values;
        image.indices.assign(static_cast<std::size_t>(image.width * image.height), 0);
    } else {
        image.colours = values;
    }
    const PaletteRead read = formats::palette::coloursOfImage(image);
    fuzzCheck(read.ok(), "an image always gives its colours", input);
    const std::vector<Argb> colours = coloursOf(read);
    if (image.indexed) {
        fuzzCheck(colours == image.palette, "a palette image gives its palette in order", input);
        return;
    }
    fuzzCheck(colours.size() <= 4, "an image gives four colours at most", input);
    const std::size_t pixels = std::min(values.size(), static_cast<std::size_t>(image.width * image.height));
    std::vector<Argb> expected;
    for (std::size_t i = 0; i < pixels && expected.size() < 4; ++i) {
        const bool seen = std::find(expected.begin(), expected.end(), values[i]) != expected.end();
        if (formats::alphaOf(values[i]) == 255 && !seen) expected.push_back(values[i]);
    }
    fuzzCheck(colours == expected, "an image gives its first distinct opaque colours in reading order", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that AddressSanitizer sees a
    // read past its end.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    std::copy(data, data + size, copy.get());
    const std::span<const std::uint8_t> bytes(copy.get(), size);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const PaletteFormat* format : formats::palette::paletteFormats()) checkRow(*format, bytes, input);
    checkImage(bytes, input);
    return 0;
}

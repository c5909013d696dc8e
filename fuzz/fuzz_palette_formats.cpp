// Feeds arbitrary bytes to every row of the palette table, reader and recogniser, and
// to the colours of an image built from them. A read either gives colours,
// each with its place, or a refusal with its place and reason and no colour.
// Every row that writes is given arbitrary colours from the input, and the
// colours it read: what it wrote reads back as those colours by the row's
// own quantisation (five bits for the Game Boy rows), and it recognises what
// it wrote.

#include "formats/image/Image.h"
#include "formats/palette/AcoPalette.h"
#include "formats/palette/ActPalette.h"
#include "formats/palette/AsmPalette.h"
#include "formats/palette/ColourListPalette.h"
#include "formats/palette/GbcPalette.h"
#include "formats/palette/GimpPalette.h"
#include "formats/palette/JascPalette.h"
#include "formats/palette/PaletteFormats.h"
#include "formats/palette/PngColours.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
        fuzzCheck(!read.refusal.where.empty() && !read.refusal.why.empty(), "a refusal names its place and its reason", input);
        fuzzCheck(read.entries.empty(), "a refusal gives no colour", input);
        return;
    }
    for (const formats::palette::Entry& entry : read.entries) {
        fuzzCheck(!entry.origin.empty(), "every colour read names its place", input);
        fuzzCheck(formats::alphaOf(entry.colour) == 255, "a palette file's colours are opaque", input);
    }
}

// What a row's reader gives back from what its writer wrote of colours, by
// what the row says it keeps, worked out plainly: exact 8-bit channels, or
// the nearest five-bit value widened as the console shows it (the Game Boy
// rows); at most the row's most colours (a colour table holds 256). Every
// colour read back is opaque.
std::vector<Argb> readBack(const PaletteFormat& format, std::span<const Argb> colours, std::string_view input)
{
    const auto opaque = [](Argb colour) { return colour | 0xFF000000u; };
    // The five-bit value v whose v * 255 / 31 lies nearest c (never a tie),
    // widened back as v * 8 + v / 4.
    const auto fiveBit = [](int c) {
        int best = 0;
        for (int v = 1; v <= 31; ++v) {
            if (std::abs(v * 255 - c * 31) < std::abs(best * 255 - c * 31)) best = v;
        }
        return best * 8 + best / 4;
    };
    std::vector<Argb> expected;
    const std::size_t kept = format.mostColours == 0 ? colours.size() : std::min(colours.size(), format.mostColours);
    if (format.channelBits == 8) {
        std::transform(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(kept),
                       std::back_inserter(expected), opaque);
    } else if (format.channelBits == 5) {
        for (const Argb colour : colours.first(kept)) {
            expected.push_back(formats::argb(fiveBit(formats::redOf(colour)), fiveBit(formats::greenOf(colour)),
                                             fiveBit(formats::blueOf(colour))));
        }
    } else {
        fuzzCheck(false, "a row keeps 8 or 5 bits a channel", input);
    }
    return expected;
}

// The colours, with names and a title from the input itself (so that any
// bytes, UTF-8 or not, are written where the row keeps names), written by
// the row and read back.
void roundTrip(const PaletteFormat& format, std::span<const Argb> colours, std::string_view input)
{
    std::vector<std::string> names;
    names.reserve(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        names.emplace_back(input.substr(i % (input.size() + 1), i % 17));
    }
    const std::vector<std::uint8_t> written = format.write(colours, names, input);
    const PaletteRead again = format.read(written);
    if (!again.ok()) {
        std::fprintf(stderr, "%.*s, %s: %s\n", static_cast<int>(format.name.size()), format.name.data(),
                     again.refusal.where.c_str(), again.refusal.why.c_str());
    }
    fuzzCheck(again.ok(), "what a row wrote is read", input);
    fuzzCheck(coloursOf(again) == readBack(format, colours, input),
              "what a row wrote is read as its colours, by the row's own quantisation", input);
    checkShape(again, input);
    // A text of no colour is only comments, which no format can be told by.
    if (format.recognisedByContent && !colours.empty()) {
        fuzzCheck(format.recognises(written), "a format recognises what it wrote of a colour or more", input);
    }
}

void checkRow(const PaletteFormat& format, std::span<const std::uint8_t> bytes, std::string_view input)
{
    const bool recognised = format.recognisedByContent && format.recognises(bytes);
    const PaletteRead read = format.read(bytes);
    checkShape(read, input);
    // The binary formats are told by content only when the whole file reads.
    if (!recognisesByItsStart(format)) {
        fuzzCheck(!recognised || read.ok(), "a binary format recognises only a file that it reads", input);
    }
    if (format.writes && read.ok() && !read.entries.empty()) {
        roundTrip(format, coloursOf(read), input);
    }
}

// Colours of any alpha, red, green and blue from the input: its first byte
// says how many (4 to 259: four at least, as the palette command writes and
// the JASC row reads, and past a colour table's 256), the rest are their
// bytes, taken again from the start when they run out.
std::vector<Argb> arbitraryColours(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2) return {};
    const std::size_t count = 4 + std::size_t{bytes[0]};
    const std::span<const std::uint8_t> values = bytes.subspan(1);
    std::vector<Argb> colours;
    for (std::size_t i = 0; i < count; ++i) {
        Argb colour = 0;
        for (std::size_t b = 0; b < 4; ++b) colour = colour << 8 | values[(4 * i + b) % values.size()];
        colours.push_back(colour);
    }
    return colours;
}

// An image of up to 7 x 7 pixels from the input: its first bytes say the
// size and kind, the rest are colours or a palette and indices.
void checkImage(std::span<const std::uint8_t> bytes, std::string_view input)
{
    if (bytes.size() < 3) return;
    formats::image::Image image;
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
    const std::vector<Argb> colours = arbitraryColours(bytes);
    for (const PaletteFormat* format : formats::palette::paletteFormats()) {
        checkRow(*format, bytes, input);
        if (format->writes && !colours.empty()) roundTrip(*format, colours, input);
    }
    checkImage(bytes, input);
    return 0;
}

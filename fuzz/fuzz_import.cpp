// The import decision: what `import` reads from an image file, frames or a
// refusal, checked against a plain reading of the rule. The target paints a
// sprite image from the input in any PNG kind (every colour type and bit
// depth, tRNS, interlace), enlarged by any factor from 1 to 16 and with
// single pixels changed, writes it with libpng (PlainPng.h), and runs it
// through import's reading: the PNG reader with import's size check, then
// the frames of the enlarged image under the default colour rule or a
// palette's. The plain reading works from the samples painted:
//   - the size is 16 x 16 (with --frame) or 16 x 96 (without), times a
//     factor from 1 to 16, or the image is refused by its size;
//   - every factor x factor block is one value (one palette index, or one
//     colour, all fully transparent pixels being one), or the first block
//     that is not, in reading order of blocks, is refused;
//   - each pixel of the reduced image is read by colour: fully transparent
//     is index 0, another alpha has none, an opaque colour its place among
//     the four colours (without a palette the display colours, then the
//     greys); a palette index beyond the palette is refused first; without
//     a palette, a palette image whose pixels use a colour of no index is
//     read by index instead, 0 to 3 being the colour index. The first pixel
//     without an index is refused, by its place (when read by index, the
//     pixel of the colour that made it so).
//
// The bytes: a kind byte (colour type, interlace), a depth byte, the factor
// and the frames, the options (--frame, --palette, tRNS), the palette's
// length, the number of changed pixels; then 16 colours of four bytes; then
// one byte a pixel of the small image, taken again from the start of these
// when they run out; the last bytes are the changed pixels, three each.

#include "exchange/DisplayColours.h"
#include "exchange/FrameImage.h"
#include "exchange/ScaledImages.h"
#include "formats/image/Png.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/PlainPng.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::Argb;

// Colours the rule tells apart: the display colours, the greys, fully
// transparent ones of other red, green and blue, semi-transparent ones, and
// colours near them.
constexpr std::array<Argb, 14> kMeaningful = {
    0xFFFFFFFFu, 0xFFFFC080u, 0xFFFF0000u, 0xFF000000u, 0xFFAAAAAAu, 0xFF555555u, 0x00000000u,
    0x00FFFFFFu, 0x80FFFFFFu, 0xFEFF0000u, 0xFFFFC081u, 0xFFAAAAABu, 0x01000000u, 0xFF545454u};

int channelsOf(int type)
{
    switch (type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// An 8-bit channel as a sample of depth bits: its top bits, or at 16 bits
// the channel and a low byte that is not always the channel again, so that
// rounding to 8 bits matters.
unsigned sampleOf(int channel, int depth, std::uint8_t low)
{
    if (depth == 16) return static_cast<unsigned>(channel) << 8 | low;
    return static_cast<unsigned>(channel) >> (8 - depth);
}

// The 8-bit colour a file shows for the samples (the inverse of reading).
int eightBits(unsigned sample, int depth)
{
    const unsigned max = (1u << depth) - 1;
    return static_cast<int>((sample * 255 + max / 2) / max);
}

std::optional<int> plainIndex(Argb pixel, const std::optional<exchange::FourColours>& palette)
{
    if (pixel >> 24 == 0) return 0;
    if (pixel >> 24 != 0xFF) return std::nullopt;
    const std::array<Argb, 4> display = {0xFFFFFFFFu, 0xFFFFC080u, 0xFFFF0000u, 0xFF000000u};
    const std::array<Argb, 4> table = palette ? *palette : display;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == pixel) return static_cast<int>(i);
    }
    if (palette) return std::nullopt;
    const std::array<Argb, 4> greys = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};
    for (std::size_t i = 0; i < greys.size(); ++i) {
        if (greys[i] == pixel) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string pixelPlace(int x, int y)
{
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// What import reads from the reduced image (one pixel a block): each pixel's
// colour index, or the place that the refusal begins with.
struct Decision {
    std::vector<int> indices;
    std::string refusedAt;
};

Decision decide(int width, int height, bool indexed, const std::vector<Argb>& palette, const std::vector<int>& entries,
                const std::vector<Argb>& colours, const std::optional<exchange::FourColours>& rulePalette)
{
    Decision decision;
    const auto place = [width](std::size_t pixel) {
        return pixelPlace(static_cast<int>(pixel % static_cast<std::size_t>(width)),
                          static_cast<int>(pixel / static_cast<std::size_t>(width)));
    };
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!indexed) {
        for (std::size_t p = 0; p < pixels; ++p) {
            const std::optional<int> index = plainIndex(colours[p], rulePalette);
            if (!index) return {{}, place(p)};
            decision.indices.push_back(*index);
        }
        return decision;
    }
    for (std::size_t p = 0; p < pixels; ++p) {
        if (static_cast<std::size_t>(entries[p]) >= palette.size()) return {{}, place(p)};
    }
    bool byColour = true;
    std::optional<std::size_t> firstUnknown;
    for (std::size_t p = 0; p < pixels; ++p) {
        if (!plainIndex(palette[static_cast<std::size_t>(entries[p])], rulePalette)) {
            byColour = byColour && rulePalette.has_value();
            if (!firstUnknown) firstUnknown = p;
        }
    }
    for (std::size_t p = 0; p < pixels; ++p) {
        const int entry = entries[p];
        if (byColour) {
            const std::optional<int> index = plainIndex(palette[static_cast<std::size_t>(entry)], rulePalette);
            if (!index) return {{}, place(p)};
            decision.indices.push_back(*index);
        } else {
            if (entry > 3) return {{}, place(*firstUnknown)};
            decision.indices.push_back(entry);
        }
    }
    return decision;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kColourBytes = 16 * 4;
    if (size < kHeader + kColourBytes + 1) return 0;

    constexpr std::array<int, 5> kTypes = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                                           PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA};
    plainPng::Encodable file;
    file.colourType = kTypes[data[0] % kTypes.size()];
    file.interlaced = (data[0] & 0x80) != 0;
    const std::vector<int> depths = file.colourType == PNG_COLOR_TYPE_GRAY      ? std::vector<int>{1, 2, 4, 8, 16}
                                    : file.colourType == PNG_COLOR_TYPE_PALETTE ? std::vector<int>{1, 2, 4, 8}
                                                                                : std::vector<int>{8, 16};
    file.bitDepth = depths[data[1] % depths.size()];
    const bool lowIsChannel = (data[1] & 0x80) == 0;
    const int factor = 1 + data[2] % 16;
    const int frames = (data[2] & 0x10) != 0 && factor <= 4 ? 6 : 1;
    const bool frameOption = (data[3] & 1) != 0;
    const bool withPalette = (data[3] & 2) != 0;
    const bool keyed = (data[3] & 4) != 0;
    const std::size_t paletteLength =
        std::min<std::size_t>(1 + data[4] % 16, std::size_t{1} << file.bitDepth);
    const std::size_t changes = data[5] % 4;

    std::vector<Argb> pool(kMeaningful.begin(), kMeaningful.end());
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t* c = data + kHeader + 4 * i;
        pool.push_back(formats::argb(c[1], c[2], c[3], c[0]));
    }
    // The palette of a palette image: colours of the pool, the byte before
    // each colour choosing which.
    std::vector<Argb> imagePalette;
    for (std::size_t i = 0; i < paletteLength; ++i) {
        imagePalette.push_back(pool[data[kHeader + 4 * i] % pool.size()]);
    }
    std::optional<exchange::FourColours> rulePalette;
    if (withPalette) {
        exchange::FourColours four{};
        for (std::size_t i = 0; i < 4; ++i) four[i] = pool[data[kHeader + 1 + 4 * i] % pool.size()] | 0xFF000000u;
        std::array<Argb, 4> sorted = four;
        std::sort(sorted.begin(), sorted.end());
        // import refuses a palette of two equal colours before any image.
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) rulePalette = four;
    }

    // The small image, one value a pixel.
    const int smallWidth = exchange::kFrameSide;
    const int smallHeight = exchange::kFrameSide * frames;
    const std::span<const std::uint8_t> stream(data + kHeader + kColourBytes, size - kHeader - kColourBytes);
    const std::size_t smallPixels = static_cast<std::size_t>(smallWidth) * static_cast<std::size_t>(smallHeight);
    std::vector<std::uint8_t> values(smallPixels);
    for (std::size_t p = 0; p < smallPixels; ++p) values[p] = stream[p % stream.size()];

    // Enlarged, then single pixels changed.
    file.width = static_cast<png_uint_32>(smallWidth * factor);
    file.height = static_cast<png_uint_32>(smallHeight * factor);
    const std::size_t bigPixels = static_cast<std::size_t>(file.width) * file.height;
    std::vector<std::uint8_t> big(bigPixels);
    for (png_uint_32 y = 0; y < file.height; ++y) {
        for (png_uint_32 x = 0; x < file.width; ++x) {
            big[y * file.width + x] = values[(y / static_cast<png_uint_32>(factor)) * static_cast<png_uint_32>(smallWidth) +
                                             x / static_cast<png_uint_32>(factor)];
        }
    }
    for (std::size_t c = 0; c < changes && 3 * (c + 1) <= stream.size(); ++c) {
        const std::uint8_t* change = stream.data() + stream.size() - 3 * (c + 1);
        const std::size_t at = (static_cast<std::size_t>(change[0]) << 8 | change[1]) * 977 % bigPixels;
        big[at] = change[2];
    }

    // Each value as the file's samples, and as the colour or index the file
    // then shows.
    const int depth = file.bitDepth;
    const int channels = channelsOf(file.colourType);
    const bool indexed = file.colourType == PNG_COLOR_TYPE_PALETTE;
    std::vector<int> shownEntries;
    std::vector<Argb> shownColours;
    std::vector<Argb> shownPalette;
    if (indexed) {
        for (const Argb colour : imagePalette) {
            file.palette.push_back({static_cast<png_byte>(formats::redOf(colour)),
                                    static_cast<png_byte>(formats::greenOf(colour)),
                                    static_cast<png_byte>(formats::blueOf(colour))});
            file.paletteAlphas.push_back(static_cast<png_byte>(formats::alphaOf(colour)));
        }
        if (std::all_of(file.paletteAlphas.begin(), file.paletteAlphas.end(), [](png_byte a) { return a == 255; })) {
            file.paletteAlphas.clear();
        }
        shownPalette = imagePalette;
    }
    const auto samplesOf = [&](std::uint8_t value) {
        const Argb colour = pool[value % pool.size()];
        const std::uint8_t low = lowIsChannel ? static_cast<std::uint8_t>(formats::redOf(colour)) : value;
        const unsigned r = sampleOf(formats::redOf(colour), depth, low);
        const unsigned g = sampleOf(formats::greenOf(colour), depth, low);
        const unsigned b = sampleOf(formats::blueOf(colour), depth, low);
        const unsigned a = sampleOf(formats::alphaOf(colour), depth, low);
        switch (file.colourType) {
        case PNG_COLOR_TYPE_GRAY: return std::array<unsigned, 4>{r, 0, 0, 0};
        case PNG_COLOR_TYPE_GRAY_ALPHA: return std::array<unsigned, 4>{r, a, 0, 0};
        case PNG_COLOR_TYPE_RGB: return std::array<unsigned, 4>{r, g, b, 0};
        default: return std::array<unsigned, 4>{r, g, b, a};
        }
    };
    if (!indexed && keyed && file.colourType != PNG_COLOR_TYPE_GRAY_ALPHA &&
        file.colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        const std::array<unsigned, 4> key = samplesOf(stream[0]);
        png_color_16 colour{};
        colour.gray = static_cast<png_uint_16>(key[0]);
        colour.red = static_cast<png_uint_16>(key[0]);
        colour.green = static_cast<png_uint_16>(key[1]);
        colour.blue = static_cast<png_uint_16>(key[2]);
        file.key = colour;
    }
    for (const std::uint8_t value : big) {
        if (indexed) {
            // Now and then an index past the palette, where the depth has room.
            const unsigned entry = value % (paletteLength + 2) & ((1u << depth) - 1);
            file.samples.push_back(entry);
            shownEntries.push_back(static_cast<int>(entry));
            continue;
        }
        const std::array<unsigned, 4> samples = samplesOf(value);
        file.samples.insert(file.samples.end(), samples.begin(), samples.begin() + channels);
        const auto wide = [&](std::size_t c) { return eightBits(samples[c], depth); };
        bool clear = false;
        if (file.key) {
            clear = channels == 1 ? samples[0] == file.key->gray
                                  : samples[0] == file.key->red && samples[1] == file.key->green &&
                                        samples[2] == file.key->blue;
        }
        switch (file.colourType) {
        case PNG_COLOR_TYPE_GRAY: shownColours.push_back(formats::argb(wide(0), wide(0), wide(0), clear ? 0 : 255)); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: shownColours.push_back(formats::argb(wide(0), wide(0), wide(0), wide(1))); break;
        case PNG_COLOR_TYPE_RGB: shownColours.push_back(formats::argb(wide(0), wide(1), wide(2), clear ? 0 : 255)); break;
        default: shownColours.push_back(formats::argb(wide(0), wide(1), wide(2), wide(3))); break;
        }
    }
    const std::vector<std::uint8_t> png = plainPng::encode(file);
    fuzzCheck(!png.empty(), "libpng writes the painted image", input);

    // import's reading.
    const std::optional<int> frameAsked = frameOption ? std::optional<int>(0) : std::nullopt;
    const std::string name = "\"in.png\"";
    const formats::image::ImageRead read = formats::image::readPng(name, png, [&](int width, int height) {
        return exchange::scaledSizeProblem(name, width, height, frameAsked);
    });
    const bool sizeFits = (frames == 1) == frameOption;
    if (!sizeFits) {
        fuzzCheck(!read.ok(), "an image of another size than the frames asked for is refused", input);
        fuzzCheckShown(read.refusal.text(), "a refusal of an image's size is shown escaped", input);
        return 0;
    }
    fuzzCheck(read.ok(), "an image of the frames' size at a factor of 1 to 16 is read", input);
    const exchange::ColourRule rule = rulePalette ? exchange::ColourRule(*rulePalette) : exchange::ColourRule();
    const exchange::ImageFrames got = exchange::framesFromScaledImage(read.image, rule);
    fuzzCheckShown(got.refusal, "a refusal of an image's pixels is shown escaped", input);

    // The first block of two values, in reading order of blocks.
    const auto sameValue = [&](std::size_t a, std::size_t b) {
        if (indexed) return shownEntries[a] == shownEntries[b];
        return shownColours[a] == shownColours[b] || (shownColours[a] >> 24 == 0 && shownColours[b] >> 24 == 0);
    };
    for (int row = 0; row < smallHeight; ++row) {
        for (int column = 0; column < smallWidth; ++column) {
            const std::size_t corner = static_cast<std::size_t>(row * factor) * file.width + static_cast<std::size_t>(column * factor);
            for (int y = row * factor; y < (row + 1) * factor; ++y) {
                for (int x = column * factor; x < (column + 1) * factor; ++x) {
                    if (!sameValue(corner, static_cast<std::size_t>(y) * file.width + static_cast<std::size_t>(x))) {
                        const std::string side = std::to_string(factor);
                        fuzzCheck(got.frames.empty() && got.refusal.starts_with("the " + side + " x " + side + " block at (" +
                                                                                 std::to_string(column) + ", " +
                                                                                 std::to_string(row) + ")"),
                                  "an enlarged image with a block of two values is refused by the first such block",
                                  input);
                        return 0;
                    }
                }
            }
        }
    }

    // The reduced image: each block's corner.
    std::vector<int> smallEntries;
    std::vector<Argb> smallColours;
    for (int y = 0; y < smallHeight; ++y) {
        for (int x = 0; x < smallWidth; ++x) {
            const std::size_t corner = static_cast<std::size_t>(y * factor) * file.width + static_cast<std::size_t>(x * factor);
            if (indexed) {
                smallEntries.push_back(shownEntries[corner]);
            } else {
                smallColours.push_back(shownColours[corner]);
            }
        }
    }
    const Decision expected =
        decide(smallWidth, smallHeight, indexed, shownPalette, smallEntries, smallColours, rulePalette);
    if (!expected.refusedAt.empty()) {
        fuzzCheck(got.frames.empty() && got.refusal.starts_with(expected.refusedAt),
                  "an image with a pixel of no colour index is refused by the first such pixel", input);
        return 0;
    }
    fuzzCheck(got.refusal.empty(), "an image whose every pixel has a colour index is read", input);
    fuzzCheck(got.frames.size() == static_cast<std::size_t>(frames), "the image gives its frames", input);
    for (std::size_t p = 0; p < expected.indices.size(); ++p) {
        const int x = static_cast<int>(p % exchange::kFrameSide);
        const int y = static_cast<int>(p / exchange::kFrameSide);
        fuzzCheck(got.frames[static_cast<std::size_t>(y / exchange::kFrameSide)].pixel(x, y % exchange::kFrameSide) ==
                      expected.indices[p],
                  "each frame pixel is the colour index its block shows", input);
    }
    return 0;
}

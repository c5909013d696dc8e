// PNG written with libpng and read back: the palette with its alphas, the
// transparency chunk only where an entry is not opaque, RGBA colours; the
// image data deflated as small as zlib's default set-up makes it.

#include "formats/image/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats::image {
namespace {

bool holdsChunk(const std::vector<std::uint8_t>& png, std::string_view type)
{
    return std::search(png.begin(), png.end(), type.begin(), type.end()) != png.end();
}

ImageRead readBack(const Image& image)
{
    const ImageWrite written = writePng(image);
    EXPECT_EQ(written.refusal.text(), "");
    return readPng("\"x.png\"", written.bytes, [](int, int) { return std::string(); });
}

TEST(Png, APaletteImageKeepsItsEntriesAlphasAndIndices)
{
    const struct {
        std::string name;
        std::vector<Argb> palette;
        bool transparency;
    } cases[] = {
        {"opaque", {argb(255, 255, 255), argb(1, 2, 3), argb(0, 0, 0), argb(9, 9, 9)}, false},
        {"first entry clear", {argb(255, 255, 255, 0), argb(1, 2, 3), argb(0, 0, 0), argb(9, 9, 9)}, true},
        {"last entry half", {argb(255, 255, 255), argb(1, 2, 3), argb(0, 0, 0), argb(9, 9, 9, 128)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.width = 3;
        image.height = 2;
        image.indexed = true;
        image.palette = c.palette;
        image.indices = {0, 1, 2, 3, 2, 1};
        const ImageWrite written = writePng(image);
        ASSERT_EQ(written.refusal.text(), "");
        EXPECT_EQ(holdsChunk(written.bytes, "tRNS"), c.transparency);
        const ImageRead read = readBack(image);
        ASSERT_EQ(read.refusal.text(), "");
        EXPECT_TRUE(read.image.indexed);
        EXPECT_EQ(read.image.palette, c.palette);
        EXPECT_EQ(read.image.indices, image.indices);
    }
}

// The IHDR's bit depth: the signature, the chunk's length and type, then
// width and height come before it.
int bitDepthOf(const std::vector<std::uint8_t>& png)
{
    return png.at(8 + 8 + 8);
}

// A palette image is written at the least bit depth that holds its palette's
// indices and its pixels', one beyond the palette included, and libpng reads
// every index back in place; rows of 7 pixels end inside a byte at each depth.
TEST(Png, APaletteImageIsWrittenAtTheLeastBitDepthThatHoldsItsIndices)
{
    const struct {
        std::size_t entries;
        int largestIndex;
        int depth;
    } cases[] = {
        {1, 0, 1}, {2, 1, 1}, {3, 2, 2}, {4, 3, 2}, {5, 4, 4}, {16, 15, 4}, {17, 16, 8}, {256, 255, 8},
        {3, 0, 2},  // entries that no pixel uses still count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, largest index " + std::to_string(c.largestIndex));
        Image image;
        image.width = 7;
        image.height = 3;
        image.indexed = true;
        for (std::size_t entry = 0; entry < c.entries; ++entry) {
            image.palette.push_back(argb(static_cast<int>(entry), 255 - static_cast<int>(entry), 7));
        }
        for (int pixel = 0; pixel < image.width * image.height; ++pixel) {
            image.indices.push_back(static_cast<std::uint8_t>(pixel * 5 % (c.largestIndex + 1)));
        }
        image.indices[13] = static_cast<std::uint8_t>(c.largestIndex);
        const ImageWrite written = writePng(image);
        ASSERT_EQ(written.refusal.text(), "");
        EXPECT_EQ(bitDepthOf(written.bytes), c.depth);
        const ImageRead read = readBack(image);
        ASSERT_EQ(read.refusal.text(), "");
        EXPECT_EQ(read.image.palette, image.palette);
        EXPECT_EQ(read.image.indices, image.indices);
    }
}

// A pixel beyond the palette is never packed into a depth too small for it,
// where it would become another entry: it is read back as written, unless
// libpng refuses to write it.
TEST(Png, APixelBeyondThePaletteKeepsItsIndexOrIsRefused)
{
    for (const std::uint8_t beyond : {2, 6, 17, 200}) {
        Image image;
        image.width = 4;
        image.height = 1;
        image.indexed = true;
        image.palette = {argb(0, 0, 0), argb(255, 255, 255)};
        image.indices = {0, 1, beyond, 1};
        const ImageWrite written = writePng(image);
        if (written.refusal) {
            EXPECT_TRUE(written.bytes.empty()) << int{beyond};
            continue;
        }
        const ImageRead read = readPng("\"x.png\"", written.bytes, [](int, int) { return std::string(); });
        EXPECT_EQ(read.image.indices, image.indices) << int{beyond};
    }
}

// The size check sees the header's width and height; what it turns away is
// refused in its words, with no pixel decoded.
TEST(Png, AnImageTheSizeCheckTurnsAwayIsRefusedBeforeItsPixels)
{
    Image image;
    image.width = 3;
    image.height = 2;
    image.indexed = true;
    image.palette = {argb(0, 0, 0), argb(255, 255, 255)};
    image.indices = {0, 1, 0, 1, 0, 1};
    const ImageWrite written = writePng(image);
    ASSERT_TRUE(written.ok());
    int seenWidth = 0;
    int seenHeight = 0;
    const ImageRead read = readPng("\"x.png\"", written.bytes, [&](int width, int height) {
        seenWidth = width;
        seenHeight = height;
        return std::string("\"x.png\" is 3x2, not 16x16.");
    });
    EXPECT_EQ(seenWidth, 3);
    EXPECT_EQ(seenHeight, 2);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.refusal.text(), "\"x.png\" is 3x2, not 16x16.");
    EXPECT_TRUE(read.image.indices.empty());
    EXPECT_TRUE(read.image.palette.empty());
}

TEST(Png, AColourImageKeepsEachPixelsAlpha)
{
    Image image;
    image.width = 2;
    image.height = 2;
    image.colours = {argb(1, 2, 3), argb(4, 5, 6, 0), argb(7, 8, 9, 200), argb(255, 255, 255)};
    const ImageRead read = readBack(image);
    ASSERT_EQ(read.refusal.text(), "");
    EXPECT_FALSE(read.image.indexed);
    EXPECT_EQ(read.image.colours, image.colours);
}

// A one-row RGBA image of 16 bits a sample, written by libpng itself.
std::vector<std::uint8_t> sixteenBitPng(const std::vector<std::array<std::uint16_t, 4>>& pixels)
{
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> row;
    for (const auto& pixel : pixels) {
        for (const std::uint16_t sample : pixel) {
            row.push_back(static_cast<std::uint8_t>(sample >> 8));
            row.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the image";
        return {};
    }
    png_set_write_fn(
        png, &file,
        [](png_structp written, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(written));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.size()), 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// A 16-bit sample becomes the nearest 8-bit one, v / 257 rounded: the high
// byte alone would be one too low or too high where v is no multiple of 257.
TEST(Png, SixteenBitSamplesAreRoundedToTheNearestEightBitOne)
{
    const std::vector<std::uint8_t> file = sixteenBitPng({{0x12F0, 0x01FF, 0xFE01, 0xFFFF},
                                                          {0x0000, 0xFFFF, 0x8080, 0x7F80},
                                                          {0x0080, 0x017F, 0xFF7F, 0x80FF}});
    const ImageRead read = readPng("\"deep.png\"", file, [](int, int) { return std::string(); });
    ASSERT_EQ(read.refusal.text(), "");
    EXPECT_FALSE(read.image.indexed);
    EXPECT_EQ(read.image.colours, (std::vector<Argb>{argb(19, 2, 253, 255), argb(0, 255, 128, 127),
                                                     argb(0, 1, 255, 128)}));
}

TEST(Png, AnImageWithoutPixelsIsNotEncoded)
{
    Image image;
    image.indexed = true;
    image.palette = {argb(0, 0, 0)};
    const ImageWrite written = writePng(image);
    EXPECT_NE(written.refusal.text(), "");
    EXPECT_TRUE(written.bytes.empty());
}

using Bytes = std::vector<std::uint8_t>;

// The IDAT chunks' data of a PNG, as one zlib stream.
Bytes imageData(const Bytes& png)
{
    Bytes data;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (type == "IDAT") {
            data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    return data;
}

// A palette image of four colours in 16 x 16 blocks that follow a seeded
// sequence, as an enlarged sprite or a sheet holds them.
Image blockImage(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.indexed = true;
    image.palette = {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto block = static_cast<std::uint32_t>((y / 16) * 977 + (x / 16) * 131 + (x % 16 < y % 16 ? 7 : 0));
            image.indices.push_back(static_cast<int>((block * 2654435761u) >> 30));
        }
    }
    return image;
}

// The deflate set-up sized to each image costs no byte: a sprite and an
// image many times larger come out no larger than zlib's default set-up
// makes the same rows.
TEST(PngWrite, DeflatesAsSmallAsZlibsDefaultSetUpAtAnySize)
{
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{16, 96}, {64, 384}, {256, 1536}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const ImageWrite written = writePng(blockImage(width, height));
        ASSERT_TRUE(written.refusal.text().empty()) << written.refusal.text();
        const Bytes ours = imageData(written.bytes);
        // Four colours: two bits a pixel.
        ASSERT_EQ(bitDepthOf(written.bytes), 2);

        Bytes rows(static_cast<std::size_t>(height) * static_cast<std::size_t>(1 + (2 * width + 7) / 8));
        uLongf rowsSize = rows.size();
        ASSERT_EQ(uncompress(rows.data(), &rowsSize, ours.data(), ours.size()), Z_OK);
        ASSERT_EQ(rowsSize, rows.size());
        Bytes reference(compressBound(rows.size()));
        uLongf referenceSize = reference.size();
        ASSERT_EQ(compress2(reference.data(), &referenceSize, rows.data(), rows.size(), Z_DEFAULT_COMPRESSION), Z_OK);
        EXPECT_LE(ours.size(), referenceSize);
    }
}

}  // namespace
}  // namespace formats::image

/*
 * Runs the sprite tool, cuts sprites out of ROM bytes, and makes and reads back the image files
 * that tests need. An IndexGrid becomes a FixtureImage through colourImage or paletteImage,
 * setPixel may then alter it, and savePng turns it into PNG bytes by way of assemblePng. The PNG
 * files are put together here chunk by chunk, with zlib used only to compress the pixels, while
 * readIndices decodes with libpng and so does not depend on the writing code. A failure in
 * readIndices or assemblePng is recorded through GoogleTest without ending the test, so callers go
 * on with whatever is returned.
 */
#include "tests/cli/CliTestSupport.h"

#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace clitest {

bool fileExists(const std::string& path)
{
    // With an error_code a lookup that fails gives false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

Bytes spriteBytes(const Bytes& rom, int sprite, int firstFrame, int frameCount)
{
    // Takes the frames as one contiguous run of 64 bytes each, starting at firstFrame. Nothing is
    // checked here: sprite must be a catalogue index and the run must lie inside rom.
    const auto begin = rom.begin() + rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, firstFrame);
    return {begin, begin + 64 * frameCount};
}

ToolRun runSprite(const std::vector<std::string>& arguments, const std::optional<std::string>& stdoutPath)
{
    return runProgram(BRIMVALE_SPRITE, arguments, stdoutPath);
}

IndexGrid patternGrid(int height, int indexCount)
{
    IndexGrid grid;
    grid.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            // The y / 16 term shifts the pattern by one at each 16 rows, and the product term
            // keeps it from repeating evenly. At x 5, y 18 with four indices the sum is 5 + 54 + 1
            // + 12 = 72, which gives index 0. indexCount must be above zero.
            grid.indices.push_back((x + 3 * y + y / 16 + (x * y) / 7) % indexCount);
        }
    }
    return grid;
}

IndexGrid readIndices(const std::string& path)
{
    IndexGrid grid;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << path << " cannot be opened";
        return grid;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both vectors are declared before setjmp, so a jump back from libpng does not skip their
    // destructors.
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    // libpng reports a decoding error by jumping back to this point. The structs and the file are
    // released here, and an empty 0 by 0 grid is returned in place of a partly read one.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << path << " is not a readable PNG file";
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return IndexGrid{0, 0, {}};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Unpacks samples of 1, 2 or 4 bits to a byte each, so that byte x of a row is the index of
    // pixel x. It must be set before png_read_update_info, which works out the row size used
    // below. The image must have a single channel.
    png_set_packing(png);
    png_read_update_info(png, info);
    grid.width = static_cast<int>(png_get_image_width(png, info));
    grid.height = static_cast<int>(png_get_image_height(png, info));
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * static_cast<std::size_t>(grid.height));
    for (int y = 0; y < grid.height; ++y) {
        // The row pointers point into pixels, which must not be resized from here on.
        rows.push_back(pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            grid.indices.push_back(rows[static_cast<std::size_t>(y)][x]);
        }
    }
    return grid;
}

// The value is a palette index in an indexed image and a colour otherwise. Only the flat position
// is checked, so x equal to the width lands on the first pixel of the next row.
void FixtureImage::setPixel(int x, int y, std::uint32_t value)
{
    const auto at = static_cast<std::size_t>(y * image.width + x);
    if (image.indexed) {
        image.indices.at(at) = static_cast<int>(value);
    } else {
        image.colours.at(at) = value;
    }
}

// Looks up each index in colours, and at() throws for an index that has no colour. The pixels
// argument decides which channels savePng writes later; it should not be Palette, since savePng
// would then read indices that are not filled here.
FixtureImage colourImage(const IndexGrid& grid, const std::vector<Argb>& colours, Pixels pixels)
{
    FixtureImage fixture;
    fixture.pixels = pixels;
    fixture.image.width = grid.width;
    fixture.image.height = grid.height;
    for (const int index : grid.indices) {
        fixture.image.colours.push_back(colours.at(static_cast<std::size_t>(index)));
    }
    return fixture;
}

// Indices are copied without being checked against the number of colours, unlike in colourImage.
FixtureImage paletteImage(const IndexGrid& grid, const std::vector<Argb>& colours)
{
    FixtureImage fixture;
    fixture.pixels = Pixels::Palette;
    fixture.image.width = grid.width;
    fixture.image.height = grid.height;
    fixture.image.indexed = true;
    fixture.image.palette = colours;
    fixture.image.indices.assign(grid.indices.begin(), grid.indices.end());
    return fixture;
}

std::vector<Argb> displayColours()
{
    return {argb(0xFF, 0xFF, 0xFF), argb(0xFF, 0xC0, 0x80), argb(0xFF, 0x00, 0x00), argb(0x00, 0x00, 0x00)};
}

namespace {

// The signature holds no zero byte, so the view built from the literal has its full length of 8.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The caller makes sure that four bytes are there. Each byte is widened before its shift, so a
// high top byte does not run into the sign bit of an int.
std::uint32_t readBigEndian(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

void appendBigEndian(Bytes& bytes, std::uint32_t value)
{
    // The shift is signed so that it can fall below zero and end the loop. 300 comes out as 00 00
    // 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t crc32(const Bytes& bytes, std::size_t from)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendChunk(Bytes& png, std::string_view type, const Bytes& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence the start at typeAt.
    appendBigEndian(png, crc32(png, typeAt));
}

}  // namespace

std::vector<PngChunk> pngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    // The size is tested first so that the comparison stays inside png. The cast matters where
    // char is signed, as 0x89 would otherwise compare as a negative number.
    if (png.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin(),
                                                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        return chunks;
    }
    std::size_t at = kPngSignature.size();
    // A chunk takes 12 bytes besides its data: length, type and checksum. IHDR with 13 bytes of
    // data starts at 8, so the next chunk starts at 33. A cut-off chunk ends the walk and the ones
    // before it are kept; checksums are not compared.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = readBigEndian(png, at);
        if (at + 12 + length > png.size()) {
            break;
        }
        PngChunk chunk;
        chunk.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        chunk.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

namespace {

// A PNG file of the given header fields and already filtered rows (each row
// its filter byte, then its bytes), with a palette and its alphas if given.
Bytes assemblePng(int width, int height, int bitDepth, int colourType, const Bytes& raw,
                  const std::vector<Argb>& palette)
{
    Bytes png(kPngSignature.begin(), kPngSignature.end());

    Bytes header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    appendChunk(png, "IHDR", header);

    if (!palette.empty()) {
        Bytes entries;
        for (const Argb colour : palette) {
            entries.insert(entries.end(), {static_cast<std::uint8_t>(formats::redOf(colour)),
                                           static_cast<std::uint8_t>(formats::greenOf(colour)),
                                           static_cast<std::uint8_t>(formats::blueOf(colour))});
        }
        appendChunk(png, "PLTE", entries);
        // Alpha as a tRNS chunk, up to the last entry that is not opaque.
        Bytes alphas;
        for (const Argb colour : palette) {
            alphas.push_back(static_cast<std::uint8_t>(formats::alphaOf(colour)));
        }
        // Readers take entries beyond the end of tRNS as opaque. Alphas 255, 0, 255, 255 shrink to
        // 255, 0, and a fully opaque palette gets no chunk.
        while (!alphas.empty() && alphas.back() == 255) {
            alphas.pop_back();
        }
        if (!alphas.empty()) {
            appendChunk(png, "tRNS", alphas);
        }
    }

    // compressBound gives the largest size the result can have. compress2 replaces it with the
    // real size, to which the buffer is then cut.
    uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes compressed(compressedSize);
    EXPECT_EQ(compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    compressed.resize(compressedSize);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace

Bytes handMadePng(int width, int height, int bitDepth, int colourType, const std::vector<int>& values,
                  const std::vector<Argb>& palette)
{
    // Each row: filter type 0, then the values packed most significant first.
    Bytes raw;
    // bitDepth must be 1, 2, 4 or 8, with one sample a pixel. A depth of 16 would give 0 here and
    // the loop over x would not advance.
    const int perByte = 8 / bitDepth;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; x += perByte) {
            int packed = 0;
            for (int k = 0; k < perByte; ++k) {
                const int value = x + k < width ? values[static_cast<std::size_t>(y * width + x + k)] : 0;
                // At depth 2 the values 1, 2, 3, 0 are shifted by 6, 4, 2 and 0 and give 0x6C. A
                // value must fit its depth or it spills into its neighbours. Places past the width
                // are filled with 0, so each row ends on a whole byte.
                packed |= value << (8 - bitDepth * (k + 1));
            }
            raw.push_back(static_cast<std::uint8_t>(packed));
        }
    }
    return assemblePng(width, height, bitDepth, colourType, raw, palette);
}

void savePng(const FixtureImage& fixture, const std::string& path)
{
    const formats::image::Image& image = fixture.image;
    if (fixture.pixels == Pixels::Palette) {
        // A palette of one or two colours is written at 1 bit a pixel, so its indices must be 0 or
        // 1; larger palettes take a byte a pixel.
        writeFile(path, handMadePng(image.width, image.height, image.palette.size() <= 2 ? 1 : 8, 3,
                                    std::vector<int>(image.indices.begin(), image.indices.end()),
                                    image.palette));
        return;
    }
    Bytes raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const Argb colour = image.colourAt(x, y);
            if (fixture.pixels == Pixels::Grey) {
                // Only red is kept, so the colours should be grey already if they are to survive.
                raw.push_back(static_cast<std::uint8_t>(formats::redOf(colour)));
                continue;
            }
            raw.insert(raw.end(), {static_cast<std::uint8_t>(formats::redOf(colour)),
                                   static_cast<std::uint8_t>(formats::greenOf(colour)),
                                   static_cast<std::uint8_t>(formats::blueOf(colour))});
            if (fixture.pixels == Pixels::Rgba) {
                raw.push_back(static_cast<std::uint8_t>(formats::alphaOf(colour)));
            }
        }
    }
    // The colour type must agree with the bytes pushed above for each pixel: one for 0, three for
    // 2 and four for 6.
    const int colourType = fixture.pixels == Pixels::Grey ? 0 : fixture.pixels == Pixels::Rgb ? 2 : 6;
    writeFile(path, assemblePng(image.width, image.height, 8, colourType, raw, {}));
}

Bytes bitmapFile(int width, int height)
{
    const auto little = [](Bytes& bytes, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    Bytes bitmap = {'B', 'M'};
    // The pixels follow 54 bytes of headers, 14 for the file and 40 for the image.
    little(bitmap, 54 + pixelBytes, 4);
    little(bitmap, 0, 4);
    little(bitmap, 54, 4);                                    // where the pixels begin
    little(bitmap, 40, 4);                                    // the size of the header that follows
    little(bitmap, static_cast<std::uint32_t>(width), 4);
    little(bitmap, static_cast<std::uint32_t>(height), 4);
    little(bitmap, 1, 2);                                     // one plane
    little(bitmap, 24, 2);                                    // bits a pixel
    little(bitmap, 0, 4);                                     // no compression
    little(bitmap, pixelBytes, 4);
    little(bitmap, 2835, 4);                                  // 72 dots an inch, across and down
    little(bitmap, 2835, 4);
    little(bitmap, 0, 4);
    little(bitmap, 0, 4);
    // All pixels are zero, which is black, so neither row order nor padding shows.
    bitmap.resize(bitmap.size() + pixelBytes, 0);
    return bitmap;
}

}  // namespace clitest

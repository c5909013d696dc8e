#pragma once

#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

#include "formats/Colour.h"
#include "formats/image/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

using testsupport::Bytes;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::ToolRun;
using testsupport::writeFile;
using formats::Argb;
using formats::argb;

// Large enough for every catalogue sprite: the last one ends at 817151.
constexpr std::size_t kFullRomSize = 817152;

bool fileExists(const std::string& path);

// The bytes of catalogue entry sprite, frames first to first + count - 1.
Bytes spriteBytes(const Bytes& rom, int sprite, int firstFrame = 0, int frameCount = 6);

// Runs brimvale-sprite, as runProgram does.
ToolRun runSprite(const std::vector<std::string>& arguments, const std::optional<std::string>& stdoutPath = {});

// Colour indices of an image, row by row: index y * width + x.
struct IndexGrid {
    int width = 16;
    int height = 96;
    std::vector<int> indices;

    int at(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
};

// Every index occurs in every frame and row, in an order no two frames share.
IndexGrid patternGrid(int height, int indexCount = 4);

// The palette indices of an exported image, read back with libpng itself.
IndexGrid readIndices(const std::string& path);

// How a fixture's pixels go into its PNG file: as a palette image's indices,
// or as colours in RGB (alpha dropped), RGBA, or grey (the red channel).
enum class Pixels { Palette, Rgb, Rgba, Grey };

// An image to be saved as a fixture.
struct FixtureImage {
    formats::image::Image image;
    Pixels pixels = Pixels::Rgb;

    // The pixel's palette index in a palette image, else its colour.
    void setPixel(int x, int y, std::uint32_t value);
};

// The grid drawn in the given colour for each index, as a true-colour image.
FixtureImage colourImage(const IndexGrid& grid, const std::vector<Argb>& colours, Pixels pixels = Pixels::Rgb);

// The grid as a palette image with the given colour table: one bit a pixel
// for two colours or fewer, else eight.
FixtureImage paletteImage(const IndexGrid& grid, const std::vector<Argb>& colours);

// The editor's default display colours, index 0 to 3.
std::vector<Argb> displayColours();

// Saves the fixture as a PNG file put together here, apart from the tool's
// own writer; a fixture that cannot be saved fails the test.
void savePng(const FixtureImage& image, const std::string& path);

struct PngChunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG file, read straight from its bytes, so that what the
// tool wrote is checked without a decoder. Empty when the signature is wrong.
std::vector<PngChunk> pngChunks(const Bytes& png);

// A PNG file put together by hand from its IHDR fields and its raw pixel
// values (one per pixel, packed at bitDepth), for kinds of file no paint
// program is needed for. A palette entry's alpha below 255 goes into a tRNS chunk.
Bytes handMadePng(int width, int height, int bitDepth, int colourType, const std::vector<int>& values,
                  const std::vector<Argb>& palette = {});

// A Windows bitmap of the given size, 24 bits a pixel, all black: an image
// file in another format than PNG.
Bytes bitmapFile(int width, int height);

}  // namespace clitest

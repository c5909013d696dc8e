#pragma once

#include "ProgramRun.h"
#include "TestFiles.h"

#include <QImage>
#include <QList>
#include <QRgb>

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

// The palette indices of an exported image, read back through Qt.
IndexGrid readIndices(const std::string& path);

// The grid drawn in the given colour for each index, as a true-colour image.
QImage colourImage(const IndexGrid& grid, const QList<QRgb>& colours, QImage::Format format = QImage::Format_RGB32);

// The grid as an 8-bit palette image with the given colour table.
QImage paletteImage(const IndexGrid& grid, const QList<QRgb>& colours);

// The editor's default display colours, index 0 to 3.
QList<QRgb> displayColours();

// Saves through Qt's PNG writer; a fixture that cannot be saved fails the test.
void savePng(const QImage& image, const std::string& path);

struct PngChunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG file, read straight from its bytes, so that what Qt
// wrote is checked without Qt. Empty when the signature is wrong.
std::vector<PngChunk> pngChunks(const Bytes& png);

// A PNG file put together by hand from its IHDR fields and its raw pixel
// values (one per pixel, packed at bitDepth), for kinds of file Qt's writer
// does not make. A palette entry's alpha below 255 goes into a tRNS chunk.
Bytes handMadePng(int width, int height, int bitDepth, int colourType, const std::vector<int>& values,
                  const std::vector<QRgb>& palette = {});

}  // namespace clitest

// PNG written with libpng and read back: the palette with its alphas, the
// transparency chunk only where an entry is not opaque, RGBA colours.

#include "Png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {
namespace {

bool holdsChunk(const std::vector<std::uint8_t>& png, std::string_view type)
{
    return std::search(png.begin(), png.end(), type.begin(), type.end()) != png.end();
}

ImageRead readBack(const Image& image)
{
    const ImageWrite written = writePng(image);
    EXPECT_EQ(written.problem, "");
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
        ASSERT_EQ(written.problem, "");
        EXPECT_EQ(holdsChunk(written.bytes, "tRNS"), c.transparency);
        const ImageRead read = readBack(image);
        ASSERT_EQ(read.problem, "");
        EXPECT_TRUE(read.image.indexed);
        EXPECT_EQ(read.image.palette, c.palette);
        EXPECT_EQ(read.image.indices, image.indices);
    }
}

TEST(Png, AColourImageKeepsEachPixelsAlpha)
{
    Image image;
    image.width = 2;
    image.height = 2;
    image.colours = {argb(1, 2, 3), argb(4, 5, 6, 0), argb(7, 8, 9, 200), argb(255, 255, 255)};
    const ImageRead read = readBack(image);
    ASSERT_EQ(read.problem, "");
    EXPECT_FALSE(read.image.indexed);
    EXPECT_EQ(read.image.colours, image.colours);
}

TEST(Png, AnImageWithoutPixelsIsNotEncoded)
{
    Image image;
    image.indexed = true;
    image.palette = {argb(0, 0, 0)};
    const ImageWrite written = writePng(image);
    EXPECT_NE(written.problem, "");
    EXPECT_TRUE(written.bytes.empty());
}

}  // namespace
}  // namespace formats

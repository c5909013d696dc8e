/*
 * Checks which colours coloursOfImage takes from images built in memory, with no PNG file read. An
 * indexed image answers from its palette, whatever its pixels use; another image answers from its
 * stored pixels. The cases pin the order of the colours, the place reported for them, the limit of
 * four, the passing over of pixels that are not opaque and the stop at the end of the stored
 * pixels.
 */
#include "formats/palette/PngColours.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::image::Image;
using formats::palette::coloursOfImage;
using namespace paletteTest;

TEST(PngColours, APaletteImageGivesItsWholePaletteInOrderWithAlpha)
{
    Image image;
    image.width = 2;
    image.height = 1;
    image.indexed = true;
    // Entries 1 and 3 are equal, entry 0 is clear and both pixels use entry 4, so dropping
    // repeats, clear entries or unused ones would show.
    image.palette = {argb(1, 2, 3, 0), argb(9, 9, 9), argb(1, 2, 3), argb(9, 9, 9), argb(7, 7, 7)};
    image.indices = {4, 4};
    const auto read = coloursOfImage(image);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(coloursOf(read), image.palette);
    EXPECT_EQ(read.entries[4].origin, "palette index 4");
}

TEST(PngColours, AnyOtherImageGivesItsFirstFourDistinctOpaqueColoursInReadingOrder)
{
    const auto a = argb(10, 0, 0), b = argb(0, 20, 0), c = argb(0, 0, 30), d = argb(40, 40, 40),
               e = argb(50, 50, 50), seeThrough = argb(60, 0, 0, 128);
    Image image;
    image.width = 3;
    image.height = 3;
    // Rows are three wide, so list place 5 is pixel (2, 1). The fifth distinct opaque colour, e,
    // must be left out.
    image.colours = {a, seeThrough, a, b, a, c, b, d, e};
    const auto read = coloursOfImage(image);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(coloursOf(read), (std::vector<formats::Argb>{a, b, c, d}));
    EXPECT_EQ(originsOf(read),
              (std::vector<std::string>{"pixel (0, 0)", "pixel (0, 1)", "pixel (2, 1)", "pixel (1, 2)"}));
}

TEST(PngColours, AnImageOfFewerColoursGivesThoseItHolds)
{
    Image image;
    image.width = 2;
    image.height = 2;
    image.colours = {argb(1, 1, 1), argb(1, 1, 1), argb(2, 2, 2, 0), argb(3, 3, 3)};
    EXPECT_EQ(coloursOf(coloursOfImage(image)), (std::vector<formats::Argb>{argb(1, 1, 1), argb(3, 3, 3)}));
}

TEST(PngColours, AnImageThatHoldsFewerPixelsThanItsSizeIsReadNoFurther)
{
    Image image;
    image.width = 4;
    image.height = 4;
    // Distinct opaque colours stay in the storage past the two pixels kept,
    // so that a read beyond them would be seen.
    for (int i = 1; i <= 16; ++i) image.colours.push_back(argb(i, i, i));
    image.colours.resize(2);
    EXPECT_EQ(coloursOf(coloursOfImage(image)), (std::vector<formats::Argb>{argb(1, 1, 1), argb(2, 2, 2)}));
}

}  // namespace

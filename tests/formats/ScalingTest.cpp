/*
 * Tests enlarging an image by a whole factor, reducing it again and finding the factor from two
 * sizes. Images are built small, passed through scaledUp, and then either reduced with scaledDown
 * and compared with the start, or damaged in a few pixels so that scaledDown must refuse them. The
 * two kinds of failure are kept apart: a factor or size that cannot work throws, while a block of
 * mixed pixels comes back as a refusal text that names the place. Both kinds of image, indexed and
 * coloured, go through the same checks.
 */
#include "formats/image/Scaling.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using formats::Argb;
using formats::argb;
using formats::image::Image;

// A whole sprite at 1x (16 x 96) with every pixel's index or colour set
// from its place, so that a pixel taken from the wrong place shows.
Image spriteImage(bool indexed)
{
    Image image;
    image.width = 16;
    image.height = 96;
    image.indexed = indexed;
    const Argb colours[] = {argb(255, 255, 255), argb(170, 170, 170), argb(85, 85, 85), argb(0, 0, 0, 0),
                            argb(12, 34, 56, 128)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The product x * y makes the step from one pixel to the next depend on the row and
            // column, and the formula is not symmetric: (1, 0) gives 2 and (0, 1) gives 3, so
            // swapped axes show.
            const int value = (x * 7 + y * 3 + x * y) % 5;
            if (indexed) {
                image.indices.push_back(value);
            } else {
                image.colours.push_back(colours[value]);
            }
        }
    }
    if (indexed) {
        image.palette.assign(colours, colours + 4);  // index 4 lies beyond it, as in a damaged file
    }
    return image;
}

// Compares both pixel lists, so a result that also fills the list its kind does not use fails.
// EXPECT rather than ASSERT lets one run report each field that differs.
void expectSameImage(const Image& a, const Image& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.indexed, b.indexed);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.colours, b.colours);
}

TEST(Scaling, EnlargedImagesRoundTripAtEveryScale)
{
    for (const bool indexed : {true, false}) {
        const Image small = spriteImage(indexed);
        // 1 and 16 are the ends of the accepted range; 3 and 5 catch arithmetic that works for
        // powers of two alone.
        for (const int n : {1, 2, 3, 5, 16}) {
            SCOPED_TRACE("indexed " + std::to_string(indexed) + ", scale " + std::to_string(n));
            const Image big = formats::image::scaledUp(small, n);
            // The sizes are asserted, not just expected, because the loops below read pixels by
            // them and would leave the lists if they were wrong.
            ASSERT_EQ(big.width, 16 * n);
            ASSERT_EQ(big.height, 96 * n);
            EXPECT_EQ(big.indexed, indexed);
            EXPECT_EQ(big.palette, small.palette);
            ASSERT_EQ(indexed ? big.indices.size() : big.colours.size(), static_cast<std::size_t>(16 * 96 * n * n));
            EXPECT_EQ(indexed ? big.colours.size() : big.indices.size(), 0u);
            for (int y = 0; y < big.height; ++y) {
                for (int x = 0; x < big.width; ++x) {
                    if (indexed) {
                        // Integer division leads each enlarged pixel back to its source: at scale
                        // 3, x = 7 comes from column 2, as do 6 and 8.
                        ASSERT_EQ(big.indexAt(x, y), small.indexAt(x / n, y / n)) << x << ", " << y;
                    } else {
                        ASSERT_EQ(big.colourAt(x, y), small.colourAt(x / n, y / n)) << x << ", " << y;
                    }
                }
            }
            // The factor found from the sizes must be the one used above: 80 x 480 against 16 x 96
            // gives 5.
            EXPECT_EQ(formats::image::scaleFactorOf(big.width, big.height, 16, 96), n);
            const formats::image::ScaledDown back = formats::image::scaledDown(big, n);
            ASSERT_TRUE(back.ok()) << back.refusal.text();
            expectSameImage(back.image, small);
        }
    }
}

TEST(Scaling, FactorsOutsideOneToSixteenAreRefused)
{
    const Image small = spriteImage(true);
    // The values just outside the range at both ends, and a negative one. Zero has to be turned
    // away before it can serve as a divisor.
    for (const int n : {0, -1, 17}) {
        EXPECT_THROW((void)formats::image::scaledUp(small, n), std::invalid_argument) << n;
        EXPECT_THROW((void)formats::image::scaledDown(small, n), std::invalid_argument) << n;
    }
    // 16 x 96 is not made of 3 x 3 blocks (the width does not divide), nor
    // 16 x 20 of 8 x 8 ones (the height does not).
    EXPECT_THROW((void)formats::image::scaledDown(small, 3), std::invalid_argument);
    // The pixel list is cut to 320 entries along with the height, so the image agrees with itself
    // and the height is the one reason to refuse: 16 / 8 is whole, 20 / 8 leaves 4.
    Image shortImage = small;
    shortImage.height = 20;
    shortImage.indices.resize(16 * 20);
    EXPECT_THROW((void)formats::image::scaledDown(shortImage, 8), std::invalid_argument);
}

// A side that would pass the largest int is refused before anything is
// allocated; an image of no rows shows it without the memory.
TEST(Scaling, AnEnlargementTooLargeForItsSidesIsRefused)
{
    // Height stays 0, so there are no pixels to hold. 2^30 doubled is 2^31, one more than the
    // largest 32-bit int.
    Image wide;
    wide.width = 1 << 30;
    EXPECT_THROW((void)formats::image::scaledUp(wide, 2), std::length_error);
    Image tall;
    // The same limit for the height: (2^27 + 1) * 16 is 2^31 + 16.
    tall.height = (1 << 27) + 1;
    EXPECT_THROW((void)formats::image::scaledUp(tall, 16), std::length_error);
    // One pixel less in width fits: (2^30 - 1) * 2 is 2^31 - 2, the largest even int, so the check
    // must not refuse too early.
    wide.width = (1 << 30) - 1;
    const Image fits = formats::image::scaledUp(wide, 2);
    EXPECT_EQ(fits.width, 2147483646);
    EXPECT_EQ(fits.height, 0);
}

TEST(Scaling, TheFactorComesFromTheWidthAndMustFitTheHeight)
{
    struct Case {
        int width, height, baseWidth, baseHeight;
        std::optional<int> factor;
    };
    // An empty factor means that no whole factor from 1 to 16 fits both sides. 32 x 191 gives 2 by
    // its width but would need a height of 192; 24 x 144 is one and a half times the base, and 8 x
    // 48 is half of it. The last case has a base width of 0, which must give no factor instead of
    // a division by zero.
    const Case cases[] = {
        {16, 96, 16, 96, 1},     {32, 192, 16, 96, 2},   {256, 1536, 16, 96, 16}, {48, 48, 16, 16, 3},
        {272, 1632, 16, 96, {}},  // 17 times
        {32, 96, 16, 96, {}},    {16, 192, 16, 96, {}},  {24, 144, 16, 96, {}},   {8, 48, 16, 96, {}},
        {0, 0, 16, 96, {}},      {-16, -96, 16, 96, {}}, {32, 191, 16, 96, {}},   {16, 16, 0, 16, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formats::image::scaleFactorOf(c.width, c.height, c.baseWidth, c.baseHeight), c.factor)
            << c.width << " x " << c.height << " for " << c.baseWidth << " x " << c.baseHeight;
    }
}

// A 16 x 16 image of one colour (or index 0) enlarged 4 times, with the
// pixels given changed to the colour or index given.
Image blockImage(bool indexed, std::initializer_list<std::pair<std::pair<int, int>, int>> changes)
{
    Image small;
    small.width = 16;
    small.height = 16;
    small.indexed = indexed;
    const Argb colours[] = {argb(255, 255, 255), argb(170, 170, 170), argb(85, 85, 85), argb(0, 0, 0)};
    if (indexed) {
        small.palette.assign(colours, colours + 4);
        small.indices.assign(256, 0);
    } else {
        small.colours.assign(256, colours[0]);
    }
    // Starting from a true enlargement, 64 x 64, means that the changes below are the sole cause
    // of a refusal.
    Image big = formats::image::scaledUp(small, 4);
    for (const auto& [where, value] : changes) {
        // A place is given as (x, y), column first: (50, 33) is list place 33 * 64 + 50 = 2162.
        const std::size_t at = static_cast<std::size_t>(where.second * big.width + where.first);
        if (indexed) {
            // The index goes in unchecked, so a case can pass one beyond the palette, such as 7.
            // For a colour image the value picks from the four colours above and must be 0 to 3.
            big.indices[at] = value;
        } else {
            big.colours[at] = colours[value];
        }
    }
    return big;
}

TEST(Scaling, TheFirstBlockOfTwoValuesIsRefusedWithItsPlace)
{
    struct Case {
        const char* name;
        Image image;
        std::string refusal;
    };
    // The block comes from dividing by 4: pixel (50, 33) lies in block (12, 8), which starts at
    // (48, 32). A message names the block's top left pixel and the first one, row by row, that
    // differs from it. With the odd pixel itself in the corner, the ordinary neighbour at (49, 32)
    // is therefore the one named second.
    const Case cases[] = {
        {"colours", blockImage(false, {{{50, 33}, 3}}),
         "the 4 x 4 block at (12, 8), pixels (48, 32) to (51, 35), holds two colours: #FFFFFF at (48, 32) and "
         "#000000 at (50, 33); an image enlarged 4 times has every such block in one colour"},
        {"palette indices", blockImage(true, {{{50, 33}, 2}}),
         "the 4 x 4 block at (12, 8), pixels (48, 32) to (51, 35), holds two palette indices: 0 (#FFFFFF) at "
         "(48, 32) and 2 (#555555) at (50, 33); an image enlarged 4 times has every such block in one palette "
         "index"},
        {"an index beyond the palette", blockImage(true, {{{0, 3}, 7}}),
         "the 4 x 4 block at (0, 0), pixels (0, 0) to (3, 3), holds two palette indices: 0 (#FFFFFF) at (0, 0) and "
         "7 (beyond the palette of 4 entries) at (0, 3); an image enlarged 4 times has every such block in one "
         "palette index"},
        {"the odd pixel first", blockImage(false, {{{48, 32}, 3}}),
         "the 4 x 4 block at (12, 8), pixels (48, 32) to (51, 35), holds two colours: #000000 at (48, 32) and "
         "#FFFFFF at (49, 32); an image enlarged 4 times has every such block in one colour"},
        {"the block's last column", blockImage(true, {{{51, 32}, 2}, {{51, 33}, 2}, {{51, 34}, 2}, {{51, 35}, 2}}),
         "the 4 x 4 block at (12, 8), pixels (48, 32) to (51, 35), holds two palette indices: 0 (#FFFFFF) at "
         "(48, 32) and 2 (#555555) at (51, 32); an image enlarged 4 times has every such block in one palette "
         "index"},
        {"three colours", blockImage(false, {{{63, 62}, 1}, {{61, 63}, 2}}),
         "the 4 x 4 block at (15, 15), pixels (60, 60) to (63, 63), holds 3 colours, among them #FFFFFF at (60, 60) "
         "and #AAAAAA at (63, 62); an image enlarged 4 times has every such block in one colour"},
        // Blocks go in reading order of blocks, not of pixels: block (2, 1)
        // comes before block (5, 1), though its odd pixel lies lower.
        {"blocks in reading order", blockImage(false, {{{22, 4}, 3}, {{9, 7}, 2}}),
         "the 4 x 4 block at (2, 1), pixels (8, 4) to (11, 7), holds two colours: #FFFFFF at (8, 4) and #555555 at "
         "(9, 7); an image enlarged 4 times has every such block in one colour"},
    };
    for (const Case& c : cases) {
        const formats::image::ScaledDown result = formats::image::scaledDown(c.image, 4);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.refusal.text(), c.refusal) << c.name;
        // A refused result carries no partly reduced image.
        EXPECT_EQ(result.image.width, 0) << c.name;
    }
}

TEST(Scaling, FullTransparencyIsOneColourWhateverItsRedGreenAndBlue)
{
    Image big;
    big.width = 2;
    big.height = 2;
    // The whole image is one 2 x 2 block, so it reduces to a single pixel. The four values differ
    // as numbers, and a plain comparison of them would refuse the block.
    big.colours = {argb(0, 0, 0, 0), argb(255, 255, 255, 0), argb(1, 2, 3, 0), argb(0, 0, 0, 0)};
    const formats::image::ScaledDown clear = formats::image::scaledDown(big, 2);
    ASSERT_TRUE(clear.ok()) << clear.refusal.text();
    EXPECT_EQ(clear.image.colours, std::vector<Argb>{argb(0, 0, 0, 0)});

    // A transparent pixel beside an opaque one of the same red, green and
    // blue is two colours.
    big.colours = {argb(0, 0, 0, 0), argb(0, 0, 0, 0), argb(0, 0, 0), argb(0, 0, 0, 0)};
    EXPECT_EQ(formats::image::scaledDown(big, 2).refusal.text(),
              "the 2 x 2 block at (0, 0), pixels (0, 0) to (1, 1), holds two colours: #000000 with alpha 0 at (0, 0) "
              "and #000000 at (0, 1); an image enlarged 2 times has every such block in one colour");

    // Partial transparency is a colour of its own: alpha 128 is not alpha 0
    // nor another alpha over the same red, green and blue.
    big.colours = {argb(9, 9, 9, 128), argb(9, 9, 9, 128), argb(9, 9, 9, 129), argb(9, 9, 9, 128)};
    // List place 2 is pixel (0, 1) in rows of two. The text gives the alpha where a colour is not
    // opaque; without it both would read #090909.
    EXPECT_EQ(formats::image::scaledDown(big, 2).refusal.text(),
              "the 2 x 2 block at (0, 0), pixels (0, 0) to (1, 1), holds two colours: #090909 with alpha 128 at "
              "(0, 0) and #090909 with alpha 129 at (0, 1); an image enlarged 2 times has every such block in one "
              "colour");
}

}  // namespace

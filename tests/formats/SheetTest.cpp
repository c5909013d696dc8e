/*
 * Tests the sheet that shows the frames of many sprites in one indexed image. sheetLayout first
 * works out from counts and options where each strip, frame and number goes, without any pixels;
 * composeSheet then fills an image from that layout, a list of frames and the colours. The tests
 * check the layout against sizes worked out by hand, and then use the layout's own rectangles to
 * look up pixels in the composed sheet. The frame list must match the layout's count, sprite by
 * sprite with six frames to a sprite in most tests, since a frame is found by its place in the
 * list.
 */
#include "formats/image/Scaling.h"
#include "formats/image/Sheet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using formats::image::FrameIndices;
using formats::image::SheetLayout;
using formats::image::SheetRect;

// With six frames to a sprite, a full catalogue is 408 frames. The expected sizes below are worked
// out from these two counts and must change with them.
constexpr int kSprites = 68;
constexpr int kFrames = 6;

// Every frame of every sprite different from every other and from itself
// turned or shifted, so that a frame drawn in another's place, mirrored or
// off by a pixel shows.
std::vector<FrameIndices> catalogueFrames(int sprites = kSprites)
{
    std::vector<FrameIndices> frames;
    for (int s = 0; s < sprites; ++s) {
        for (int f = 0; f < kFrames; ++f) {
            FrameIndices frame{};
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    // The seed is also the frame's place in the returned list, sprite * kFrames +
                    // frame, which the pixel test uses to find it again.
                    const int seed = s * kFrames + f;
                    // The remainder keeps each pixel within 0 to 3, the indices composeSheet
                    // accepts. The 2 is added in one column that moves with the seed: seed 1 at
                    // (1, 0) gives 31 + 5 + 2 = 38, so index 2, where it would be 0 without the
                    // mark.
                    frame[static_cast<std::size_t>(y * 16 + x)] =
                        static_cast<std::uint8_t>((seed * 31 + x * 5 + y * y * 3 + (x == seed % 16 ? 2 : 0)) % 4);
                }
            }
            frames.push_back(frame);
        }
    }
    return frames;
}

// A frame's pixel values 0 to 3 point into these. In the sheet's palette the divider's colour
// follows at 4, and the numbers' colour at 5 when numbers are drawn.
const std::array<formats::Argb, 4> kColours = {formats::argb(224, 248, 208), formats::argb(136, 192, 112),
                                               formats::argb(52, 104, 86), formats::argb(8, 24, 32)};
const formats::Argb kDivider = formats::argb(255, 0, 255);
const formats::Argb kNumbers = formats::argb(255, 255, 0);
const formats::image::SheetColours kSheetColours = {kColours, kDivider, kNumbers};

TEST(Sheet, LayoutPlacesStripsInCatalogueOrderWithDividers)
{
    // The first two fields are the options asked for, the next four the sheet expected, and the
    // last two one sprite and the place of its strip. usedColumns can be less than columns.
    struct Case {
        int columns, scale;
        int width, height, usedColumns, rows;
        int sprite;
        SheetRect area;
    };
    // A strip's place follows from its row and column, with steps of 97 across and 17 down at
    // scale 1. With 5 columns, sprite 66 is in row 13, column 1, so at scale 2 it starts at (97 *
    // 2, 13 * 17 * 2) = (194, 442). Dividers are enlarged with the rest: at scale 3 the width is
    // 387 * 3 = 1161.
    const Case cases[] = {
        // 4 strips of 96 and 3 dividers across; 17 rows of 16 and 16 dividers down.
        {4, 1, 387, 288, 4, 17, 5, {97, 17, 96, 16}},
        {4, 1, 387, 288, 4, 17, 67, {291, 272, 96, 16}},
        {4, 3, 1161, 864, 4, 17, 5, {291, 51, 288, 48}},
        {1, 1, 96, 1155, 1, 68, 67, {0, 1139, 96, 16}},
        {5, 2, 968, 474, 5, 14, 66, {194, 442, 192, 32}},  // a last row of three
        {68, 1, 6595, 16, 68, 1, 67, {6499, 0, 96, 16}},
        {100, 1, 6595, 16, 68, 1, 67, {6499, 0, 96, 16}},  // more columns than sprites
        {4, 16, 6192, 4608, 4, 17, 0, {0, 0, 1536, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns at scale " + std::to_string(c.scale));
        const SheetLayout layout = formats::image::sheetLayout(kSprites, kFrames, {c.columns, c.scale});
        EXPECT_FALSE(layout.numbers);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.columns, c.usedColumns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.scale, c.scale);
        ASSERT_EQ(layout.sprites.size(), static_cast<std::size_t>(kSprites));
        const formats::image::SheetSprite& sprite = layout.sprites[static_cast<std::size_t>(c.sprite)];
        EXPECT_EQ(sprite.sprite, c.sprite);
        EXPECT_EQ(sprite.area, c.area);
        // Without numbers the band is an empty rectangle, so code that walks over it does nothing.
        EXPECT_EQ(sprite.number, SheetRect{});
        ASSERT_EQ(sprite.frames.size(), static_cast<std::size_t>(kFrames));
        for (int f = 0; f < kFrames; ++f) {
            // Frames of one strip touch, with no divider between them: at scale 3, sprite 5's
            // frame 2 starts at 291 + 2 * 48 = 387.
            const int side = 16 * c.scale;
            EXPECT_EQ(sprite.frames[static_cast<std::size_t>(f)],
                      (SheetRect{c.area.x + f * side, c.area.y, side, side}))
                << "frame " << f;
        }
        // The list place equals the sprite's number, which lets the other tests pick a sprite by
        // subscript.
        for (std::size_t s = 0; s < layout.sprites.size(); ++s) {
            EXPECT_EQ(layout.sprites[s].sprite, static_cast<int>(s));
        }
    }
}

TEST(Sheet, LayoutRefusesWhatMakesNoSheet)
{
    // One count or option at a time is out of range while the rest stay valid, so each check is
    // reached by itself.
    EXPECT_THROW((void)formats::image::sheetLayout(0, kFrames, {4, 1}), std::invalid_argument);
    EXPECT_THROW((void)formats::image::sheetLayout(kSprites, 0, {4, 1}), std::invalid_argument);
    EXPECT_THROW((void)formats::image::sheetLayout(kSprites, kFrames, {0, 1}), std::invalid_argument);
    EXPECT_THROW((void)formats::image::sheetLayout(kSprites, kFrames, {4, 0}), std::invalid_argument);
    EXPECT_THROW((void)formats::image::sheetLayout(kSprites, kFrames, {4, 17}), std::invalid_argument);
    // The smallest sheet at the largest scale is still allowed, with numbers too, so the limits
    // above are not set too tight.
    EXPECT_NO_THROW((void)formats::image::sheetLayout(1, 1, {1, 16, true}));
    // 2^31 pixels across, or down, before a pixel is made.
    EXPECT_THROW((void)formats::image::sheetLayout(1, 1 << 23, {1, 16}), std::length_error);
    // 2^23 strips of 16 rows at scale 16 come to 2^31 before a divider is added, already past the
    // largest 32-bit int.
    EXPECT_THROW((void)formats::image::sheetLayout(1 << 23, 1, {1, 16}), std::length_error);
}

// Each listed frame place holds that frame, enlarged; everything else is
// divider, but for the numbers' pixels, which lie in the number bands.
TEST(Sheet, ThePixelsAtEachListedPlaceAreThatSpritesFrames)
{
    const std::vector<FrameIndices> frames = catalogueFrames();
    // With 68 sprites, 5 or 3 columns leave the last row unfilled, so the empty cells are checked
    // as well; the fourth and fifth options draw numbers.
    for (const formats::image::SheetOptions& options :
         {formats::image::SheetOptions{4, 1}, {5, 3}, {1, 2}, {4, 1, true}, {3, 2, true}}) {
        const int scale = options.scale;
        SCOPED_TRACE(std::to_string(options.columns) + " columns at scale " + std::to_string(scale) +
                     (options.numbers ? " with numbers" : ""));
        const SheetLayout layout = formats::image::sheetLayout(kSprites, kFrames, options);
        const formats::image::Image sheet = formats::image::composeSheet(layout, frames, kSheetColours);
        ASSERT_TRUE(sheet.indexed);
        ASSERT_EQ(sheet.width, layout.width);
        ASSERT_EQ(sheet.height, layout.height);
        ASSERT_EQ(sheet.indices.size(), static_cast<std::size_t>(sheet.width * sheet.height));
        std::vector<formats::Argb> palette = {kColours[0], kColours[1], kColours[2], kColours[3], kDivider};
        if (options.numbers) {
            palette.push_back(kNumbers);
        }
        EXPECT_EQ(sheet.palette, palette);

        // Two masks of the sheet's size, filled from the layout: what a frame covers, and what a
        // number band covers. The pass after them needs both complete, because it judges each
        // remaining pixel by them.
        std::vector<bool> inFrame(sheet.indices.size(), false);
        std::vector<bool> inBand(sheet.indices.size(), false);
        for (const formats::image::SheetSprite& sprite : layout.sprites) {
            // Without numbers the band's height is 0 and nothing is marked.
            for (int y = 0; y < sprite.number.height; ++y) {
                for (int x = 0; x < sprite.number.width; ++x) {
                    inBand[static_cast<std::size_t>((sprite.number.y + y) * sheet.width + sprite.number.x + x)] = true;
                }
            }
            for (int f = 0; f < kFrames; ++f) {
                const SheetRect& rect = sprite.frames[static_cast<std::size_t>(f)];
                const FrameIndices& frame = frames[static_cast<std::size_t>(sprite.sprite * kFrames + f)];
                for (int y = 0; y < rect.height; ++y) {
                    for (int x = 0; x < rect.width; ++x) {
                        // Dividing by the scale finds the source pixel: at scale 3, (7, 4) in the
                        // enlarged frame is (2, 1) in the frame, list place 18.
                        ASSERT_EQ(sheet.indexAt(rect.x + x, rect.y + y),
                                  frame[static_cast<std::size_t>((y / scale) * 16 + x / scale)])
                            << "sprite " << sprite.sprite << ", frame " << f << ", pixel (" << x << ", " << y << ")";
                        inFrame[static_cast<std::size_t>((rect.y + y) * sheet.width + rect.x + x)] = true;
                    }
                }
            }
        }
        int numberPixels = 0;
        for (std::size_t i = 0; i < inFrame.size(); ++i) {
            if (inFrame[i]) {
                continue;
            }
            // Inside a band a pixel may be number or divider; outside bands and frames it must be
            // divider, so a digit that strays from its band fails here.
            if (inBand[i] && sheet.indices[i] == formats::image::kSheetNumberIndex) {
                ++numberPixels;
            } else {
                ASSERT_EQ(sheet.indices[i], formats::image::kSheetDividerIndex)
                    << "pixel " << i % sheet.width << ", " << i / sheet.width;
            }
        }
        // The count proves that digits were drawn at all; a band left as plain divider would pass
        // the loop above.
        EXPECT_EQ(numberPixels > 0, options.numbers);
    }
}

TEST(Sheet, ASheetAtNIsTheSheetAtOneEnlarged)
{
    // Seven sprites in three columns leave two cells of the last row empty, so these are compared
    // at each scale too.
    const std::vector<FrameIndices> frames = catalogueFrames(7);
    for (const bool numbers : {false, true}) {
        const formats::image::Image one =
            formats::image::composeSheet(formats::image::sheetLayout(7, kFrames, {3, 1, numbers}), frames, kSheetColours);
        for (const int n : {2, 4}) {
            const formats::image::Image big =
                formats::image::composeSheet(formats::image::sheetLayout(7, kFrames, {3, n, numbers}), frames, kSheetColours);
            // The small sheet enlarged as a picture is the standard: dividers, bands and digits
            // must grow by n just as the frames do.
            const formats::image::Image enlarged = formats::image::scaledUp(one, n);
            EXPECT_EQ(big.width, enlarged.width);
            EXPECT_EQ(big.height, enlarged.height);
            EXPECT_EQ(big.indices, enlarged.indices) << "scale " << n << ", numbers " << numbers;
        }
    }
}

TEST(Sheet, CompositionRefusesFramesThatDoNotFit)
{
    const SheetLayout layout = formats::image::sheetLayout(2, kFrames, {2, 1});
    std::vector<FrameIndices> frames = catalogueFrames(2);
    // Two sprites of six frames need 12 frames. 11 are too few, and the 18 of three sprites
    // further down are too many.
    frames.pop_back();
    EXPECT_THROW((void)formats::image::composeSheet(layout, frames, kSheetColours), std::invalid_argument);
    frames = catalogueFrames(3);
    EXPECT_THROW((void)formats::image::composeSheet(layout, frames, kSheetColours), std::invalid_argument);
    frames = catalogueFrames(2);
    // The last pixel of the last frame, so the check has to reach the end of the list. Index 4 is
    // past the four colours and would show as divider.
    frames.back()[255] = 4;
    EXPECT_THROW((void)formats::image::composeSheet(layout, frames, kSheetColours), std::invalid_argument);
}

TEST(Sheet, NumbersStandInABandAboveEachStrip)
{
    const SheetLayout layout = formats::image::sheetLayout(kSprites, kFrames, {4, 2, true});
    // Each cell is a band of 7 and a strip of 16, with a divider below: 17
    // rows of 23 and 16 dividers, doubled.
    EXPECT_TRUE(layout.numbers);
    EXPECT_EQ(layout.width, 774);
    EXPECT_EQ(layout.height, 814);
    // Sprite 5 is in row 1, column 1. Its cell starts at 24 * 2 = 48 down, the band takes 14 and
    // the strip begins at 62, with its frames beside each other at that height.
    const formats::image::SheetSprite& sixth = layout.sprites[5];
    EXPECT_EQ(sixth.number, (SheetRect{194, 48, 192, 14}));
    EXPECT_EQ(sixth.area, (SheetRect{194, 62, 192, 32}));
    EXPECT_EQ(sixth.frames[1], (SheetRect{226, 62, 32, 32}));

    // "67" in 3 x 5 digits, one pixel in from the band's corner and one
    // apart; the rest of the band is divider.
    const char* const art[] = {
        "..........", ".###.###..", ".#.....#..", ".###...#..", ".#.#...#..", ".###...#..", "..........",
    };
    const formats::image::Image sheet = formats::image::composeSheet(layout, catalogueFrames(), kSheetColours);
    const SheetRect band = layout.sprites[67].number;
    for (int y = 0; y < band.height; ++y) {
        for (int x = 0; x < band.width; ++x) {
            // Halving undoes the scale of 2. The width test must come first: the art has ten
            // characters to a row, while the band is 96 pixels wide before doubling, and the part
            // to the right must be unlit.
            const bool lit = x / 2 < 10 && art[y / 2][x / 2] == '#';
            ASSERT_EQ(sheet.indexAt(band.x + x, band.y + y),
                      lit ? formats::image::kSheetNumberIndex : formats::image::kSheetDividerIndex)
                << "band pixel (" << x << ", " << y << ")";
        }
    }
}

// Each digit differs from every other, so that no two numbers of a sheet
// look alike; 0 to 9 are sprites 0 to 9's numbers.
TEST(Sheet, EveryDigitHasAShapeOfItsOwn)
{
    const SheetLayout layout = formats::image::sheetLayout(10, 1, {10, 1, true});
    // Frames made this way hold index 0 throughout; their content does not matter, as the bands
    // alone are read.
    std::vector<FrameIndices> frames(10);
    const formats::image::Image sheet = formats::image::composeSheet(layout, frames, kSheetColours);
    std::vector<std::vector<int>> shapes;
    for (const formats::image::SheetSprite& sprite : layout.sprites) {
        std::vector<int> shape;
        // Rows 1 to 5 and columns 1 to 3 of the band are the first digit's 3 x 5 pixels, inside
        // the one-pixel margin.
        for (int y = 1; y < 6; ++y) {
            for (int x = 1; x < 4; ++x) {
                shape.push_back(sheet.indexAt(sprite.number.x + x, sprite.number.y + y));
            }
        }
        // The shape is compared with the earlier ones before it joins them, or it would be found
        // equal to itself.
        for (const std::vector<int>& other : shapes) {
            EXPECT_NE(shape, other) << "digit " << sprite.sprite;
        }
        shapes.push_back(shape);
    }
}

// A strip of one frame has room for four digits; a fifth is left out
// rather than drawn over the next strip.
TEST(Sheet, ANumberTooLongForItsBandIsCutAtItsEdge)
{
    // 10001 sprites make 10000 the last number and the first of five digits.
    const SheetLayout layout = formats::image::sheetLayout(10001, 1, {100, 1, true});
    const formats::image::Image sheet = formats::image::composeSheet(layout, std::vector<FrameIndices>(10001), kSheetColours);
    const char* const art[] = {
        "................", "..#..###.###.###", ".##..#.#.#.#.#.#", "..#..#.#.#.#.#.#",
        "..#..#.#.#.#.#.#", ".###.###.###.###", "................",
    };
    const SheetRect band = layout.sprites[10000].number;
    // A digit takes three columns and a gap: four start at 1, 5, 9 and 13 and end at column 15,
    // and a fifth would start at 17. The width is asserted because the art's rows have 16
    // characters and the loop below reads them by it.
    ASSERT_EQ(band.width, 16);
    for (int y = 0; y < band.height; ++y) {
        for (int x = 0; x < band.width; ++x) {
            ASSERT_EQ(sheet.indexAt(band.x + x, band.y + y),
                      art[y][x] == '#' ? formats::image::kSheetNumberIndex : formats::image::kSheetDividerIndex)
                << "band pixel (" << x << ", " << y << ")";
        }
    }
    // The divider beside the band is divider still.
    for (int y = 0; y < band.height; ++y) {
        EXPECT_EQ(sheet.indexAt(band.x + band.width, band.y + y), formats::image::kSheetDividerIndex);
    }
}

}  // namespace

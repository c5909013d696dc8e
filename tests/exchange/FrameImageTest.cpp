// Images to frames on their own: one frame a 16-pixel band of a 16-wide
// image, each row a frame's row, and any other shape refused.

#include "exchange/FrameImage.h"

#include <gtest/gtest.h>

#include <string>

namespace exchange {
namespace {

// Gives pixel (x, y) the index (x + 2y) % 4, so row 0 begins 0, 1, 2, 3 and row 1 begins 2, 3, 0,
// 1. Neighbouring rows and columns differ, which exposes a shift by one in either direction.
formats::image::Image paletteImageOf(int width, int height)
{
    formats::image::Image image;
    image.width = width;
    image.height = height;
    image.indexed = true;
    image.palette = defaultColourTable();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.indices.push_back((x + 2 * y) % 4);
        }
    }
    return image;
}

TEST(FramesFromImage, EachBandOfSixteenRowsIsAFrame)
{
    const ImageFrames read = framesFromImage(paletteImageOf(16, 32));
    // These two checks stop the test on failure, because the loop below indexes two frames.
    ASSERT_EQ(read.refusal, "");
    ASSERT_EQ(read.frames.size(), 2u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(read.frames[static_cast<std::size_t>(y / 16)].pixel(x, y % 16), (x + 2 * y) % 4) << x << ", " << y;
        }
    }
}

TEST(FramesFromImage, AnImageOfAnotherShapeIsRefused)
{
    // One pixel too narrow, one too wide, one row too many, and half a frame: a leftover or
    // partial band is refused, not dropped or padded.
    for (const auto& [width, height] : {std::pair{15, 16}, std::pair{17, 16}, std::pair{16, 17}, std::pair{16, 8}}) {
        const ImageFrames read = framesFromImage(paletteImageOf(width, height));
        EXPECT_EQ(read.refusal, "the image is " + std::to_string(width) + "x" + std::to_string(height) +
                                    " pixels, not 16 wide and a whole number of frames high");
        EXPECT_TRUE(read.frames.empty());
    }
}

}  // namespace
}  // namespace exchange

#include "formats/image/ApngAnimation.h"
#include "formats/image/GifAnimation.h"
#include "tests/formats/AnimationFrames.h"
#include "tests/formats/EncoderFaults.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace {

using formats::image::Animation;
using formatstest::animationFrame;

// The frames of order, each a copy of its own, as an animation without one.
Animation repeated(const Animation& held)
{
    Animation copies;
    copies.transparentIndex = held.transparentIndex;
    for (const std::size_t place : held.order) {
        copies.frames.push_back(held.frames[place]);
    }
    return copies;
}

// Frames held once and shown by their place make the very bytes that a copy
// of each shown frame makes, in both formats, with a transparent index or not.
TEST(AnimationOrder, FramesShownByTheirPlaceEncodeAsCopiesOfThemWould)
{
    Animation held;
    held.frames = {{animationFrame(1, 48, 32), 120}, {animationFrame(2, 48, 32), 40}, {animationFrame(3, 48, 32), 70}};
    held.order = {2, 0, 0, 1, 2, 1, 0, 2, 2};
    for (const std::optional<int> transparent : {std::optional<int>(), std::optional<int>(4)}) {
        held.transparentIndex = transparent;
        const Animation copies = repeated(held);
        ASSERT_EQ(copies.frames.size(), held.order.size());

        const formats::image::EncodedAnimation gif = formats::image::encodeGif(held);
        ASSERT_TRUE(gif.ok()) << gif.refusal.text();
        EXPECT_EQ(gif.bytes, formats::image::encodeGif(copies).bytes);
        const formats::image::EncodedAnimation png = formats::image::encodeApng(held);
        ASSERT_TRUE(png.ok()) << png.refusal.text();
        EXPECT_EQ(png.bytes, formats::image::encodeApng(copies).bytes);
    }
}

// The first frame and each change from one frame to another are compressed
// once however often they are shown: the fourth call to the compressor would
// fail, and two frames shown nine times need three (the first, each into
// the other).
TEST(AnimationOrder, AnAnimatedPngCompressesEachChangeOnce)
{
    Animation held;
    held.frames = {{animationFrame(1), 100}, {animationFrame(2), 100}};
    held.order = {0, 1, 1, 0, 1, 0, 0, 1, 0};
    const formatstest::ScopedEncoderFault fault(formatstest::EncoderCall::Compress, 4, Z_MEM_ERROR);
    const formats::image::EncodedAnimation png = formats::image::encodeApng(held);
    EXPECT_TRUE(png.ok()) << png.refusal.text();
}

TEST(AnimationOrder, AStepThatNamesNoFrameIsRefused)
{
    Animation held;
    held.frames = {{animationFrame(1), 100}, {animationFrame(2), 100}};
    held.order = {0, 1, 2};
    const std::string problem = "step 2 of the order shows frame 2, but there are 2 frames";
    EXPECT_EQ(formats::image::animationRefusal(held, 256).text(), problem);
    const formats::image::EncodedAnimation gif = formats::image::encodeGif(held);
    EXPECT_EQ(gif.refusal.text(), problem);
    EXPECT_TRUE(gif.bytes.empty());
    const formats::image::EncodedAnimation png = formats::image::encodeApng(held);
    EXPECT_EQ(png.refusal.text(), problem);
    EXPECT_TRUE(png.bytes.empty());
}

}  // namespace

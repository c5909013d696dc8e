#include "formats/image/ApngAnimation.h"
#include "formats/image/Scaling.h"
#include "tests/formats/AnimationFrames.h"
#include "tests/formats/ApngDecode.h"
#include "tests/formats/EncoderFaults.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using formats::image::Animation;
using formats::Argb;
using formats::argb;
using formats::image::Image;

using formatstest::animationFrame;
const std::vector<Argb>& kPalette = formatstest::kAnimationPalette;

TEST(ApngAnimation, DecodesToTheFramesInTheirOrderWithTheirDelaysAndLoopsForever)
{
    const std::vector<Image> frames = {formats::image::scaledUp(animationFrame(1), 4), animationFrame(2, 64, 64),
                                       animationFrame(3, 64, 64)};
    const int order[] = {0, 1, 2, 1};
    const int delays[] = {100, 1, 65535, 655345};
    const formats::image::ApngDelay stored[] = {{100, 1000}, {1, 1000}, {65535, 1000}, {65535, 100}};
    Animation animation;
    for (int i = 0; i < 4; ++i) {
        animation.frames.push_back({frames[static_cast<std::size_t>(order[i])], delays[i]});
    }

    const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
    ASSERT_TRUE(png.ok()) << png.refusal.text();
    const formatstest::DecodedApng decoded = formatstest::decodeApng(png.bytes);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.chunks, (std::vector<std::string>{"IHDR", "acTL", "PLTE", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL",
                                                        "fdAT", "fcTL", "fdAT", "IEND"}));
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 64);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_EQ(decoded.colourType, 3);
    EXPECT_EQ(decoded.palette, std::vector<std::uint32_t>(kPalette.begin(), kPalette.end()));
    EXPECT_EQ(decoded.frameCount, 4);
    EXPECT_EQ(decoded.plays, 0);
    EXPECT_TRUE(decoded.firstFrameIsTheImage);
    ASSERT_EQ(decoded.frames.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const formatstest::ApngFrame& f = decoded.frames[i];
        EXPECT_EQ(f.width, 64);
        EXPECT_EQ(f.height, 64);
        EXPECT_EQ(f.left, 0);
        EXPECT_EQ(f.top, 0);
        EXPECT_EQ(f.indices, frames[static_cast<std::size_t>(order[i])].indices);
        EXPECT_EQ((formats::image::ApngDelay{f.delayNumerator, f.delayDenominator}), stored[i]);
        EXPECT_EQ(f.dispose, 0);
        EXPECT_EQ(f.blend, 0);
    }

    // A viewer without animation, libpng here, shows the first frame.
    const formatstest::PlainPng plain = formatstest::readWithLibpng(png.bytes);
    ASSERT_EQ(plain.error, "");
    ASSERT_EQ(plain.pixels.size(), 64u * 64u);
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        ASSERT_EQ(plain.pixels[i], kPalette[static_cast<std::size_t>(frames[0].indices[i])]) << "pixel " << i;
    }
}

TEST(ApngAnimation, ATransparentIndexAloneIsTransparent)
{
    for (const int transparent : {0, 3, 4}) {
        Animation animation;
        animation.frames = {{animationFrame(4), 100}, {animationFrame(5), 100}};
        animation.transparentIndex = transparent;
        const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
        ASSERT_TRUE(png.ok()) << png.refusal.text();
        const formatstest::DecodedApng decoded = formatstest::decodeApng(png.bytes);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.chunks[3], "tRNS");
        ASSERT_EQ(decoded.palette.size(), kPalette.size());
        for (std::size_t entry = 0; entry < kPalette.size(); ++entry) {
            EXPECT_EQ(decoded.palette[entry] >> 24, entry == static_cast<std::size_t>(transparent) ? 0u : 255u)
                << "transparent " << transparent << ", entry " << entry;
        }
        const formatstest::PlainPng plain = formatstest::readWithLibpng(png.bytes);
        ASSERT_EQ(plain.error, "");
        EXPECT_EQ(plain.pixels[0] >> 24, animation.frames[0].image.indices[0] == transparent ? 0u : 255u);
    }
}

TEST(ApngAnimation, DelaysAreExactToAMillisecondUpTo65535)
{
    const std::pair<int, formats::image::ApngDelay> delays[] = {
        {1, {1, 1000}},         {15, {15, 1000}},       {65535, {65535, 1000}},
        {65536, {6554, 100}},   {65544, {6554, 100}},   {65545, {6555, 100}},
        {655344, {65534, 100}}, {655345, {65535, 100}}, {655350, {65535, 100}},
    };
    for (const auto& [ms, delay] : delays) {
        EXPECT_EQ(formats::image::apngDelay(ms), delay) << ms;
        EXPECT_EQ(formats::image::apngDelayRefusal(ms).text(), "") << ms;
    }
    for (const int ms : {0, -1, 655351}) {
        EXPECT_EQ(formats::image::apngDelayRefusal(ms).text(), "a delay of " + std::to_string(ms) +
                                                     " ms cannot be stored in an animated PNG, which keeps 1 to "
                                                     "655350 ms");
    }
    Animation animation;
    animation.frames = {{animationFrame(1), 100}, {animationFrame(2), 0}};
    const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
    EXPECT_EQ(png.refusal.text(), "frame 1: a delay of 0 ms cannot be stored in an animated PNG, which keeps 1 to 655350 ms");
    EXPECT_TRUE(png.bytes.empty());
    animation.frames = {{animationFrame(1), 100}, {animationFrame(2, 16, 8), 100}};
    EXPECT_EQ(formats::image::encodeApng(animation).refusal.text(), "frame 1 is 16 x 8 pixels, but frame 0 is 16 x 16 pixels");
}

TEST(ApngAnimation, ACompressorFailureIsReportedAndLeavesNoBytes)
{
    Animation animation;
    animation.frames = {{animationFrame(1), 100}, {animationFrame(2), 100}, {animationFrame(3), 100}};
    for (const auto& [nth, error, problem] :
         {std::tuple{1, Z_MEM_ERROR, "zlib failed to compress frame 0: insufficient memory"},
          std::tuple{3, Z_BUF_ERROR, "zlib failed to compress frame 2: buffer error"}}) {
        const formatstest::ScopedEncoderFault fault(formatstest::EncoderCall::Compress, nth, error);
        const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
        EXPECT_EQ(png.refusal.text(), problem);
        EXPECT_TRUE(png.bytes.empty()) << problem;
    }
    EXPECT_TRUE(formats::image::encodeApng(animation).ok());
}

}  // namespace

/*
 * Encodes animations as animated PNGs and checks what a viewer would show. The bytes go through
 * decodeApng for the chunks and stored frames, then through coalescedFrames for the full canvas at
 * each step of two plays, and colours turns the source images into pixel values to compare with
 * these. Some files are also read with libpng, as a viewer without animation would. Further tests
 * cover how delays are stored, merged and refused, and how a compressor failure is reported.
 */
#include "formats/image/ApngAnimation.h"
#include "formats/image/Scaling.h"
#include "tests/formats/AnimationFrames.h"
#include "tests/formats/ApngDecode.h"
#include "tests/formats/EncoderFaults.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

namespace {

using formats::image::Animation;
using formats::Argb;
using formats::argb;
using formats::image::Image;

using formatstest::animationFrame;
const std::vector<Argb>& kPalette = formatstest::kAnimationPalette;

// The colours of an image of kPalette as a viewer shows them, the entry
// seeThrough fully transparent (0).
std::vector<std::uint32_t> colours(const Image& image, int seeThrough = -1)
{
    std::vector<std::uint32_t> pixels;
    for (const std::uint8_t index : image.indices) {
        // With the default of -1 no index matches, as an index is 0 to 255; at throws for an index
        // past the palette's end.
        pixels.push_back(index == seeThrough ? 0u : image.palette.at(index));
    }
    return pixels;
}

TEST(ApngAnimation, DecodesToTheFramesInTheirOrderWithTheirDelaysAndLoopsForever)
{
    const std::vector<Image> frames = {formats::image::scaledUp(animationFrame(1), 4), animationFrame(2, 64, 64),
                                       animationFrame(3, 64, 64)};
    const int order[] = {0, 1, 2, 1};
    const int delays[] = {100, 1, 65535, 655345};
    // Up to 65535 ms a delay is kept in thousandths of a second, beyond that in hundredths, as the
    // numerator has 16 bits: 655345 ms is 65534.5 hundredths and is stored as 65535.
    const formats::image::ApngDelay stored[] = {{100, 1000}, {1, 1000}, {65535, 1000}, {65535, 100}};
    Animation animation;
    for (int i = 0; i < 4; ++i) {
        animation.frames.push_back({frames[static_cast<std::size_t>(order[i])], delays[i]});
    }

    const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
    ASSERT_TRUE(png.ok()) << png.refusal.text();
    const formatstest::DecodedApng decoded = formatstest::decodeApng(png.bytes);
    ASSERT_EQ(decoded.error, "");
    // No tRNS chunk is expected, as no index is transparent. The first frame lies in IDAT, where a
    // plain PNG reader finds it, and the later ones in fdAT.
    EXPECT_EQ(decoded.chunks, (std::vector<std::string>{"IHDR", "acTL", "PLTE", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL",
                                                        "fdAT", "fcTL", "fdAT", "IEND"}));
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 64);
    // Five colours take four bits a pixel.
    EXPECT_EQ(decoded.bitDepth, 4);
    EXPECT_EQ(decoded.colourType, 3);
    EXPECT_EQ(decoded.palette, std::vector<std::uint32_t>(kPalette.begin(), kPalette.end()));
    EXPECT_EQ(decoded.frameCount, 4);
    // In acTL, 0 plays means looping without end.
    EXPECT_EQ(decoded.plays, 0);
    EXPECT_TRUE(decoded.firstFrameIsTheImage);
    ASSERT_EQ(decoded.frames.size(), 4u);
    const formatstest::ApngFrame& whole = decoded.frames[0];
    // The first frame has to cover the canvas, since it is also the plain image and has no frame
    // before it to differ from.
    EXPECT_EQ((std::array{whole.left, whole.top, whole.width, whole.height}), (std::array{0, 0, 64, 64}));
    // Twice through, as a looping viewer shows it.
    const std::vector<std::vector<std::uint32_t>> shown = formatstest::coalescedFrames(decoded, 2);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const formatstest::ApngFrame& f = decoded.frames[i % 4];
        EXPECT_EQ(shown[i], colours(frames[static_cast<std::size_t>(order[i % 4])]));
        EXPECT_EQ((formats::image::ApngDelay{f.delayNumerator, f.delayDenominator}), stored[i % 4]);
        // Dispose 0 leaves the canvas as drawn, which the next frame relies on when it stores just
        // the changed rectangle; blend 0 overwrites the pixels there.
        EXPECT_EQ(f.dispose, 0);
        EXPECT_EQ(f.blend, 0);
    }

    // A viewer without animation, libpng here, shows the first frame.
    const formatstest::PlainPng plain = formatstest::readWithLibpng(png.bytes);
    ASSERT_EQ(plain.error, "");
    ASSERT_EQ(plain.pixels.size(), 64u * 64u);
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        // An ASSERT ends the loop at the first wrong pixel instead of reporting up to 4096 of
        // them.
        ASSERT_EQ(plain.pixels[i], kPalette[static_cast<std::size_t>(frames[0].indices[i])]) << "pixel " << i;
    }
}

// After the first frame, a frame holds the rectangle in which it differs
// from the one before; a frame equal to the one before adds its delay to
// that one's, as far as a delay kept to the millisecond reaches.
TEST(ApngAnimation, AFrameAfterTheFirstHoldsOnlyWhatChanged)
{
    // Four colours keep the indices in 0 to 3, so withBlock without a value changes each pixel of
    // its rectangle and the expected rectangles are exact. They also fit in 2 bits a pixel.
    const Image a = formats::image::scaledUp(animationFrame(1, 16, 16, {kPalette.begin(), kPalette.begin() + 4}), 4);
    const Image b = formatstest::withBlock(a, 9, 17, 6, 3);
    const Image c = formatstest::withBlock(a, 40, 40, 3, 3);
    struct Case {
        const char* name;
        std::vector<std::pair<Image, int>> frames;
        // Places in frames, in the order shown; when empty, the frames are shown once each as they
        // stand.
        std::vector<std::size_t> order;
        std::vector<int> storedFrames;  // by place in frames
        std::vector<int> storedDelays;
        // Left, top, width and height of each stored frame. Between b and c the rectangle spans
        // both blocks, 9 to 43 across and 17 to 43 down, which is 34 x 26.
        std::vector<std::array<int, 4>> rects;
    };
    // In the second case a lasts 100 + 100 = 200 ms and b 30 + 5 + 30 = 65 ms, its copy being
    // merged because the pixels are equal. 65000 + 535 just reaches 65535; one millisecond more
    // keeps two frames, and the second, with nothing changed, still stores one pixel, as a PNG
    // frame cannot be empty.
    const Case cases[] = {
        {"a block", {{a, 100}, {b, 30}}, {0, 1, 0}, {0, 1, 0}, {100, 30, 100},
         {{0, 0, 64, 64}, {9, 17, 6, 3}, {9, 17, 6, 3}}},
        {"shown again and a copy", {{a, 100}, {b, 30}, {b, 5}}, {0, 0, 1, 2, 1, 0}, {0, 1, 0}, {200, 65, 100},
         {{0, 0, 64, 64}, {9, 17, 6, 3}, {9, 17, 6, 3}}},
        {"one frame after two others", {{a, 100}, {b, 30}, {c, 40}}, {0, 1, 2, 1}, {0, 1, 2, 1}, {100, 30, 40, 30},
         {{0, 0, 64, 64}, {9, 17, 6, 3}, {9, 17, 34, 26}, {9, 17, 34, 26}}},
        {"up to 65535 ms", {{a, 65000}, {a, 535}}, {}, {0}, {65535}, {{0, 0, 64, 64}}},
        {"no further", {{a, 65000}, {a, 536}}, {}, {0, 1}, {65000, 536}, {{0, 0, 64, 64}, {0, 0, 1, 1}}},
    };
    // From here c is the case and hides the image c above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation animation;
        for (const auto& [image, delay] : c.frames) {
            animation.frames.push_back({image, delay});
        }
        animation.order = c.order;
        const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
        ASSERT_TRUE(png.ok()) << png.refusal.text();
        const formatstest::DecodedApng decoded = formatstest::decodeApng(png.bytes);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.bitDepth, 2);
        EXPECT_EQ(decoded.frameCount, static_cast<int>(c.storedFrames.size()));
        ASSERT_EQ(decoded.frames.size(), c.storedFrames.size());
        const std::vector<std::vector<std::uint32_t>> shown = formatstest::coalescedFrames(decoded, 2);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::size_t k = i % c.storedFrames.size();
            const formatstest::ApngFrame& f = decoded.frames[k];
            EXPECT_EQ(shown[i], colours(c.frames[static_cast<std::size_t>(c.storedFrames[k])].first)) << i;
            EXPECT_EQ((formats::image::ApngDelay{f.delayNumerator, f.delayDenominator}),
                      formats::image::apngDelay(c.storedDelays[k])) << i;
            EXPECT_EQ((std::array{f.left, f.top, f.width, f.height}), c.rects[k]) << i;
        }
    }
}

// With a transparent index, a frame is drawn over the canvas with its
// pixels that stay transparent where that is smaller, and replaces it where
// a pixel becomes transparent; either way a viewer shows each frame as it is.
TEST(ApngAnimation, ATransparentIndexIsSeenThroughInEveryFrame)
{
    const Image first = animationFrame(4, 32, 32);
    // The 10 x 6 block turns to the transparent index 4. Blending over the canvas cannot do that,
    // as the old pixels would show through, so this frame needs blend 0.
    const Image opened = formatstest::withBlock(formatstest::withBlock(first, 3, 4, 10, 6, 4), 20, 20, 5, 5, 1);
    // Two opposite corners stretch the rectangle over the whole canvas. Both new values are
    // opaque, so the unchanged pixels can be stored as transparent and blended over.
    const Image corners = formatstest::withBlock(formatstest::withBlock(opened, 0, 0, 1, 1, 2), 31, 31, 1, 1, 3);
    Animation animation;
    animation.frames = {{first, 100}, {opened, 100}, {corners, 100}};
    animation.transparentIndex = 4;
    const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
    ASSERT_TRUE(png.ok()) << png.refusal.text();
    const formatstest::DecodedApng decoded = formatstest::decodeApng(png.bytes);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.frames[1].blend, 0);  // pixels become transparent
    EXPECT_EQ(decoded.frames[2].blend, 1);  // two pixels change in the whole canvas
    const std::vector<std::vector<std::uint32_t>> shown = formatstest::coalescedFrames(decoded, 2);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], colours(animation.frames[i % 3].image, 4)) << "frame " << i;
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
        // Place 3 follows IHDR, acTL and PLTE; PNG wants tRNS after PLTE and before IDAT.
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
    // Hundredths round half up: 65544 ms is 6554.4 and gives 6554, 65545 ms is 6554.5 and gives
    // 6555.
    const std::pair<int, formats::image::ApngDelay> delays[] = {
        {1, {1, 1000}},         {15, {15, 1000}},       {65535, {65535, 1000}},
        {65536, {6554, 100}},   {65544, {6554, 100}},   {65545, {6555, 100}},
        {655344, {65534, 100}}, {655345, {65535, 100}}, {655350, {65535, 100}},
    };
    for (const auto& [ms, delay] : delays) {
        EXPECT_EQ(formats::image::apngDelay(ms), delay) << ms;
        EXPECT_EQ(formats::image::apngDelayRefusal(ms).text(), "") << ms;
    }
    // 655351 ms would round to 65535 hundredths, yet it is refused: the limit applies to the
    // milliseconds given.
    for (const int ms : {0, -1, 655351}) {
        EXPECT_EQ(formats::image::apngDelayRefusal(ms).text(), "a delay of " + std::to_string(ms) +
                                                     " ms cannot be stored in an animated PNG, which keeps 1 to "
                                                     "655350 ms");
    }
    Animation animation;
    // Messages count frames from 0, so the second one is frame 1, and its bad delay refuses the
    // whole animation.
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
    // Each of the three different frames takes one call of the compressor, so failing call 1 hits
    // frame 0 and call 3 hits frame 2.
    for (const auto& [nth, error, problem] :
         {std::tuple{1, Z_MEM_ERROR, "zlib failed to compress frame 0: insufficient memory"},
          std::tuple{3, Z_BUF_ERROR, "zlib failed to compress frame 2: buffer error"}}) {
        const formatstest::ScopedEncoderFault fault(formatstest::EncoderCall::Compress, nth, error);
        const formats::image::EncodedAnimation png = formats::image::encodeApng(animation);
        EXPECT_EQ(png.refusal.text(), problem);
        EXPECT_TRUE(png.bytes.empty()) << problem;
    }
    // The fault ends with its scope, so the same animation now encodes.
    EXPECT_TRUE(formats::image::encodeApng(animation).ok());
}

}  // namespace

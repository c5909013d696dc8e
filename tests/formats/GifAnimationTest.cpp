/*
 * Tests encodeGif by reading its bytes back with giflib. Each test builds an Animation, encodes
 * it, decodes the result with decodeGif and, where the picture matters, plays the frames onto a
 * canvas with coalescedFrames to compare them with the source images. Comparing the played canvas
 * leaves the encoder free to store partial frames and transparent pixels. Refusals and failures of
 * the encoder are compared by their full text, and must come without bytes.
 */
#include "formats/image/GifAnimation.h"
#include "formats/image/Scaling.h"
#include "tests/formats/AnimationFrames.h"
#include "tests/formats/EncoderFaults.h"
#include "tests/formats/GifDecode.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using formats::image::Animation;
using formats::Argb;
using formats::argb;
using formats::image::Image;

using formatstest::animationFrame;
const std::vector<Argb>& kPalette = formatstest::kAnimationPalette;

// The frames 0, 1, 2, 1 of a sprite, enlarged 16 times so that the
// encoder's code table fills and starts again, with a delay each.
TEST(GifAnimation, DecodesToTheFramesInTheirOrderWithTheirDelaysAndLoopsForever)
{
    // The first two are 16 x 16 pixels and reach 256 x 256 by enlarging; the third is made at that
    // size, because all frames of an animation must have the same size.
    const std::vector<Image> frames = {formats::image::scaledUp(animationFrame(1), 16),
                                       formats::image::scaledUp(animationFrame(2), 16), animationFrame(3, 256, 256)};
    const int order[] = {0, 1, 2, 1};
    const int delays[] = {100, 15, 14, 655350};
    // Each delay in hundredths, rounded to the nearest: 15 ms is 1.5 and becomes 2, 14 ms is 1.4
    // and becomes 1. 655350 ms gives 65535, the most that the format's 16-bit field holds.
    const int stored[] = {10, 2, 1, 65535};
    Animation animation;
    for (int i = 0; i < 4; ++i) {
        animation.frames.push_back({frames[static_cast<std::size_t>(order[i])], delays[i]});
    }

    const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
    ASSERT_TRUE(gif.ok()) << gif.refusal.text();
    const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.version, "GIF89a");
    EXPECT_EQ(decoded.width, 256);
    EXPECT_EQ(decoded.height, 256);
    // In the looping extension a count of 0 stands for repeating without end.
    EXPECT_EQ(decoded.loopCount, 0);
    // Five colours take a table of eight, the rest black.
    std::vector<std::uint32_t> table(kPalette.begin(), kPalette.end());
    table.resize(8, 0xFF000000u);
    EXPECT_EQ(decoded.colours, table);

    // No two neighbours in the order 0, 1, 2, 1 are equal, so nothing is merged and four frames
    // are stored.
    ASSERT_EQ(decoded.frames.size(), 4u);
    const formatstest::DecodedFrame& whole = decoded.frames[0];
    EXPECT_EQ((std::array{whole.left, whole.top, whole.width, whole.height}), (std::array{0, 0, 256, 256}));
    // Twice through, as a looping viewer shows it.
    const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded, 2);
    // Eight shown frames are two rounds of four. In the second round frame 0 is drawn over what
    // the last frame left, so it must not count on an empty canvas.
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const formatstest::DecodedFrame& f = decoded.frames[i % 4];
        EXPECT_FALSE(f.hasLocalColours);
        EXPECT_EQ(shown[i], formatstest::shownPixels(frames[static_cast<std::size_t>(order[i % 4])]));
        EXPECT_TRUE(f.hasControl);
        EXPECT_EQ(f.delayHundredths, stored[i % 4]);
        EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
    }
}

// After the first frame, a frame holds the rectangle in which it differs
// from the one before, which the decoder leaves in place for the next.
TEST(GifAnimation, AFrameAfterTheFirstHoldsOnlyTheRectangleThatChanged)
{
    // Cut to four colours, the palette fills its table of four exactly. There is no spare entry
    // past it, so a transparent index for the third frame has to be a palette index that the
    // changed pixels leave unused.
    const Image a = formats::image::scaledUp(animationFrame(1, 16, 16, {kPalette.begin(), kPalette.begin() + 4}), 4);
    const Image b = formatstest::withBlock(a, 9, 17, 6, 3);
    // The changes sit in the first and last pixel of the canvas, so the smallest rectangle around
    // both is the whole 64 x 64.
    const Image c = formatstest::withBlock(formatstest::withBlock(b, 0, 0, 1, 1), 63, 63, 1, 1);
    Animation animation;
    animation.frames = {{a, 100}, {b, 100}, {c, 100}};
    const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
    ASSERT_TRUE(gif.ok()) << gif.refusal.text();
    const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.frames.size(), 3u);
    const formatstest::DecodedFrame& changed = decoded.frames[1];
    // The rectangle is the block given to withBlock: left 9, top 17, 6 wide and 3 high. A larger
    // one would still show the right picture, so the pixel comparison below could not notice it.
    EXPECT_EQ((std::array{changed.left, changed.top, changed.width, changed.height}), (std::array{9, 17, 6, 3}));
    // Two corners apart: the whole canvas, most of it left as it was
    // through a transparent index that no changed pixel uses.
    const formatstest::DecodedFrame& corners = decoded.frames[2];
    EXPECT_EQ((std::array{corners.left, corners.top, corners.width, corners.height}), (std::array{0, 0, 64, 64}));
    EXPECT_NE(corners.transparentIndex, NO_TRANSPARENT_COLOR);
    const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded, 2);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(decoded.frames[i % 3].disposal, DISPOSE_DO_NOT) << i;
        EXPECT_EQ(shown[i], formatstest::shownPixels(animation.frames[i % 3].image)) << "frame " << i;
    }
}

// With every colour of the palette taken by a changed pixel, the pixels
// that stay take the table's entry past the palette as their transparent
// index.
TEST(GifAnimation, PixelsThatStayMayTakeTheEntryPastThePalette)
{
    Image a;
    a.width = 64;
    a.height = 64;
    a.indexed = true;
    // Three colours take a table of four, which leaves entry 3 free.
    a.palette = {kPalette.begin(), kPalette.begin() + 3};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Blocks of 8 x 8 pixels in diagonal stripes. The corner at (63, 0) has 63 / 8 = 7 and
            // 7 % 3 = 1; the one at (0, 63) is 1 in the same way, and (0, 0) is 0.
            a.indices.push_back(static_cast<std::uint8_t>((x / 8 + y / 8) % 3));
        }
    }
    // Three corners, from 0, 1 and 1 to 1, 2 and 0.
    const Image b = formatstest::withBlock(
        formatstest::withBlock(formatstest::withBlock(a, 0, 0, 1, 1, 1), 63, 0, 1, 1, 2), 0, 63, 1, 1, 0);
    Animation animation;
    animation.frames = {{a, 100}, {b, 100}};
    const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
    ASSERT_TRUE(gif.ok()) << gif.refusal.text();
    const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.frames.size(), 2u);
    // The changed corners write 1, 2 and 0, which is the whole palette. Using any of these as
    // transparent would lose a corner, so the index must be 3.
    EXPECT_EQ(decoded.frames[1].transparentIndex, 3);
    const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded);
    EXPECT_EQ(shown[1], formatstest::shownPixels(b));
}

// A frame equal to the one shown before it, whether the same frame shown
// again or another with the same pixels, adds its delay to that one's, as
// far as a GIF's delay reaches.
TEST(GifAnimation, AFrameEqualToTheOneBeforeAddsItsDelayToIt)
{
    const Image a = animationFrame(1);
    const Image b = animationFrame(2);
    struct Case {
        const char* name;
        std::vector<std::pair<Image, int>> frames;
        // Places in frames, in the order of showing; when it is empty the frames are shown once
        // each as listed.
        std::vector<int> order;
        std::vector<int> storedFrames;  // by place in frames
        std::vector<int> storedDelays;
    };
    // In the first case 100 + 100 ms gives 20 hundredths and three times 50 ms gives 15. The last
    // showing of image 0 stays a frame of its own, although it equals the one that follows when
    // the loop starts again. In the third, 655340 + 10 is just the limit of 655350 ms. In the
    // last, each sum would pass that limit, so equal frames stay apart.
    const Case cases[] = {
        {"shown again", {{a, 100}, {b, 50}}, {0, 0, 1, 1, 1, 0}, {0, 1, 0}, {20, 15, 10}},
        {"a copy", {{a, 100}, {a, 40}, {b, 50}}, {}, {0, 2}, {14, 5}},
        {"up to 65535 hundredths", {{a, 655340}, {a, 10}}, {}, {0}, {65535}},
        {"no further", {{a, 655350}, {a, 655350}, {a, 10}}, {}, {0, 1, 2}, {65535, 65535, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation animation;
        for (const auto& [image, delay] : c.frames) {
            animation.frames.push_back({image, delay});
        }
        animation.order.assign(c.order.begin(), c.order.end());
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
        ASSERT_TRUE(gif.ok()) << gif.refusal.text();
        const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.frames.size(), c.storedFrames.size());
        const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // The stored frames are fewer than those given, so storedFrames says which source
            // image each one must show.
            EXPECT_EQ(shown[i], formatstest::shownPixels(c.frames[static_cast<std::size_t>(c.storedFrames[i])].first))
                << i;
            EXPECT_EQ(decoded.frames[i].delayHundredths, c.storedDelays[i]) << i;
        }
    }
}

// With a transparent index, a pixel seen through in a frame is seen through
// whatever the frames before held there: the decoder clears what must
// become clear, in every round of the loop.
TEST(GifAnimation, ATransparentIndexIsSeenThroughInEveryFrameAndEveryRound)
{
    const Image first = animationFrame(4, 32, 32);
    // Index 4 is the transparent one here, so the first block cuts a hole of 10 x 6 pixels. The
    // second is a plain change of colour elsewhere, which the same frame has to carry.
    const Image opened = formatstest::withBlock(formatstest::withBlock(first, 3, 4, 10, 6, 4), 20, 20, 5, 5, 1);
    // Fills a 4 x 4 corner of the hole again and leaves the rest open.
    const Image closed = formatstest::withBlock(opened, 3, 4, 4, 4, 2);
    const Image clear = formatstest::withBlock(first, 0, 0, 32, 32, 4);
    // The first list opens a hole and partly closes it. The second goes from clear to drawn and
    // back to clear, and starts its next round clear as well. The third has one frame, which
    // follows itself in the loop. Drawing a transparent pixel leaves the old one in place, so a
    // hole can open only through the disposal of a frame before it.
    for (const std::vector<Image>& frames :
         {std::vector{first, opened, closed}, std::vector{clear, first, clear}, std::vector{first}}) {
        SCOPED_TRACE(std::to_string(frames.size()) + " frames");
        Animation animation;
        for (const Image& image : frames) {
            animation.frames.push_back({image, 100});
        }
        animation.transparentIndex = 4;
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
        ASSERT_TRUE(gif.ok()) << gif.refusal.text();
        const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.frames.size(), frames.size());
        // Three rounds, because the canvas at the start of a later round holds what the last frame
        // left and not the empty canvas of the first.
        const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded, 3);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(decoded.frames[i % frames.size()].transparentIndex, 4);
            EXPECT_EQ(shown[i], formatstest::shownPixels(frames[i % frames.size()], 4)) << "frame " << i;
        }
    }
}

// A long list of a few images, some seen through where others are not,
// shows every frame of the list as it is, whatever came before it: a frame
// written as an earlier one was is so only where the canvas before it and
// the image after it are the same.
TEST(GifAnimation, ALongListOfAFewImagesShowsEachFrameOfTheList)
{
    const Image first = animationFrame(4, 32, 32);
    const Image opened = formatstest::withBlock(formatstest::withBlock(first, 3, 4, 10, 6, 4), 20, 20, 5, 5, 1);
    const Image closed = formatstest::withBlock(opened, 3, 4, 4, 4, 2);
    const Image clear = formatstest::withBlock(first, 0, 0, 32, 32, 4);
    const std::vector<Image> images = {first, opened, closed, clear};
    // Every image after every other, followed by every other, in an order
    // of a fixed pseudo-random walk that never shows one image twice in a
    // row.
    std::vector<std::size_t> order = {0};
    // The walk adds 1 to 3 to the last image's number, modulo 4, so it cannot land on the same
    // image again. Step 1 adds 1 and goes from image 0 to 1; from image 2, adding 3 gives 5 % 4 =
    // 1. Unsigned arithmetic wraps by definition, so the order is the same on each run. The upper
    // bits are used because the low bits of such a generator repeat quickly.
    for (unsigned step = 1, seed = 7; step < 240; ++step) {
        seed = seed * 1103515245U + 12345U;
        order.push_back((order.back() + 1 + (seed >> 16) % (images.size() - 1)) % images.size());
    }
    // The same order runs with index 4 as transparent and then as an ordinary colour. Holes need
    // clearing in the first run, while in the second each image is opaque throughout.
    for (const std::optional<int> seeThrough : {std::optional<int>(4), std::optional<int>()}) {
        SCOPED_TRACE(seeThrough ? "seen through" : "opaque");
        Animation animation;
        for (const Image& image : images) {
            animation.frames.push_back({image, 100});
        }
        animation.transparentIndex = seeThrough;
        animation.order = order;
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
        ASSERT_TRUE(gif.ok()) << gif.refusal.text();
        const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
        ASSERT_EQ(decoded.error, "");
        // As no image follows itself, no frame may be merged into the one before: all 240 must be
        // stored, or the comparison by position below would shift.
        ASSERT_EQ(decoded.frames.size(), animation.order.size());
        const std::vector<std::vector<int>> shown = formatstest::coalescedFrames(decoded, 2);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Image& asked = images[animation.order[i % animation.order.size()]];
            EXPECT_EQ(shown[i], formatstest::shownPixels(asked, seeThrough.value_or(-1))) << "frame " << i;
        }
    }
}

// The table has the smallest power of two that holds the palette, and at least two entries: 1 and
// 2 colours take 2, 3 and 4 take 4, 129 and 256 take 256. GIF stores the size as an exponent, so
// no other sizes can be written.
TEST(GifAnimation, TheColourTableIsThePaletteInAPowerOfTwo)
{
    for (const int colours : {1, 2, 3, 4, 129, 256}) {
        std::vector<Argb> palette;
        for (int i = 0; i < colours; ++i) {
            palette.push_back(argb(i, 255 - i, i / 2, 100));  // the alpha is not kept
        }
        Animation animation;
        animation.frames = {{animationFrame(colours, 20, 10, palette), 50}};
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
        ASSERT_TRUE(gif.ok()) << gif.refusal.text();
        const formatstest::DecodedGif decoded = formatstest::decodeGif(gif.bytes);
        ASSERT_EQ(decoded.error, "") << colours;
        int size = 2;
        while (size < colours) {
            size *= 2;
        }
        ASSERT_EQ(decoded.colours.size(), static_cast<std::size_t>(size)) << colours;
        for (int i = 0; i < colours; ++i) {
            // The decoder sets full alpha on each colour, so the source's alpha of 100 is replaced
            // by 255 before comparing.
            EXPECT_EQ(decoded.colours[static_cast<std::size_t>(i)],
                      (palette[static_cast<std::size_t>(i)] | 0xFF000000u));
        }
        ASSERT_EQ(decoded.frames.size(), 1u);
        // A single frame has nothing before it to leave in place, so its indices must come back
        // exactly as given, with no pixel swapped for a transparent one.
        EXPECT_EQ(decoded.frames[0].indices, animation.frames[0].image.indices) << colours;
    }
}

TEST(GifAnimation, DelaysAreStoredInHundredthsRoundedToTheNearest)
{
    // Halves go up: 105 ms is 10.5 hundredths and becomes 11, and 655345 ms becomes 65535 where
    // 655344 ms becomes 65534.
    const std::pair<int, int> rounding[] = {{10, 1},   {14, 1},         {15, 2},         {100, 10},      {104, 10},
                                            {105, 11}, {655344, 65534}, {655345, 65535}, {655350, 65535}};
    for (const auto& [ms, hundredths] : rounding) {
        EXPECT_EQ(formats::image::gifDelayHundredths(ms), hundredths) << ms;
        EXPECT_EQ(formats::image::gifDelayRefusal(ms).text(), "") << ms;
    }
    // The limits hold for the milliseconds, before rounding: 9 ms would round to 1 hundredth and
    // 655351 ms to 65535, yet both are refused.
    for (const int ms : {9, 5, 0, -10, 655351, 1000000}) {
        EXPECT_EQ(formats::image::gifDelayRefusal(ms).text(), "a delay of " + std::to_string(ms) +
                                                    " ms cannot be stored in a GIF, which keeps 10 to 655350 ms "
                                                    "in hundredths of a second");
    }
}

// Each case breaks one rule and expects the message for it. Frames are counted from 0 and a pixel
// is named as (x, y). Most faulty frames stand after a good one, so a check of frame 0 alone would
// not find them.
TEST(GifAnimation, FramesThatCannotBeOneGifAreRefused)
{
    struct Case {
        const char* name;
        Animation animation;
        std::string problem;
    };
    Image colourFrame = animationFrame(1);
    colourFrame.indexed = false;
    // 16 x 16 = 256 colours, so the size fits and the kind of image is what remains to be refused.
    colourFrame.colours.assign(256, argb(1, 2, 3));
    Image beyond = animationFrame(2);
    // Row 3, column 5 of a frame 16 wide. With five palette entries the last valid index is 4, so
    // 5 is the first one outside.
    beyond.indices[3 * 16 + 5] = 5;
    std::vector<Argb> otherPalette = kPalette;
    // The length stays the same and one colour differs, so comparing the sizes of the palettes
    // would not be enough.
    otherPalette[2] = argb(1, 1, 1);
    const std::vector<Argb> tooMany(257, argb(0, 0, 0));
    Image shortFrame = animationFrame(7);
    shortFrame.indices.pop_back();
    Image longFrame = animationFrame(8);
    longFrame.indices.push_back(0);

    // An empty problem means that the animation must be accepted, as with a palette of one colour.
    const Case cases[] = {
        {"no frame", {}, "an animation needs at least one frame"},
        {"not a palette image",
         {{{animationFrame(1), 100}, {colourFrame, 100}}, std::nullopt},
         "frame 1 is not a palette image"},
        {"frame 0 not a palette image", {{{colourFrame, 100}}, std::nullopt}, "frame 0 is not a palette image"},
        {"another size",
         {{{animationFrame(1), 100}, {animationFrame(2), 100}, {animationFrame(3, 16, 17), 100}}, std::nullopt},
         "frame 2 is 16 x 17 pixels, but frame 0 is 16 x 16 pixels"},
        {"another width",
         {{{animationFrame(1), 100}, {animationFrame(2, 17, 16), 100}}, std::nullopt},
         "frame 1 is 17 x 16 pixels, but frame 0 is 16 x 16 pixels"},
        {"another palette",
         {{{animationFrame(1), 100}, {animationFrame(2, 16, 16, otherPalette), 100}}, std::nullopt},
         "frame 1 has another palette than frame 0; the frames share one"},
        {"an index beyond the palette",
         {{{animationFrame(1), 100}, {beyond, 100}}, std::nullopt},
         "frame 1, pixel (5, 3), has palette index 5, but the palette has 5 entries"},
        {"a pixel missing",
         {{{animationFrame(1), 100}, {shortFrame, 100}}, std::nullopt},
         "frame 1 has 255 pixels for 16 x 16 pixels"},
        {"a pixel too many",
         {{{animationFrame(1), 100}, {longFrame, 100}}, std::nullopt},
         "frame 1 has 257 pixels for 16 x 16 pixels"},
        {"one colour", {{{animationFrame(1, 16, 16, {argb(0, 0, 0)}), 100}}, std::nullopt}, ""},
        {"too many colours",
         {{{animationFrame(1, 4, 4, tooMany), 100}}, std::nullopt},
         "the palette has 257 entries; an animation needs 1 to 256"},
        {"no pixel",
         {{{animationFrame(1, 0, 0), 100}}, std::nullopt},
         "the frames are 0 x 0 pixels; an animation needs at least one pixel"},
        {"no column",
         {{{animationFrame(1, 0, 5), 100}}, std::nullopt},
         "the frames are 0 x 5 pixels; an animation needs at least one pixel"},
        {"no row",
         {{{animationFrame(1, 5, 0), 100}}, std::nullopt},
         "the frames are 5 x 0 pixels; an animation needs at least one pixel"},
        {"too wide",
         {{{animationFrame(1, 65536, 1), 100}}, std::nullopt},
         "the frames are 65536 x 1 pixels; a GIF is at most 65535 pixels each way"},
        {"transparent index outside",
         {{{animationFrame(1), 100}}, 5},
         "the transparent index 5 is outside the palette of 5 entries"},
        {"negative transparent index",
         {{{animationFrame(1), 100}}, -1},
         "the transparent index -1 is outside the palette of 5 entries"},
        {"a delay too short",
         {{{animationFrame(1), 100}, {animationFrame(2), 100}, {animationFrame(3), 5}}, std::nullopt},
         "frame 2: a delay of 5 ms cannot be stored in a GIF, which keeps 10 to 655350 ms in hundredths of a second"},
    };
    for (const Case& c : cases) {
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(c.animation);
        EXPECT_EQ(gif.refusal.text(), c.problem) << c.name;
        // A result has either a refusal or bytes, and never both, so a caller cannot take part of
        // a file for a whole one.
        if (c.problem.empty()) {
            EXPECT_FALSE(gif.bytes.empty()) << c.name;
        } else {
            EXPECT_TRUE(gif.bytes.empty()) << c.name;
        }
    }
    Image empty = animationFrame(1);
    // The pixels keep their indices, all of which now lie outside the palette. The expected
    // message is about the palette's size, so that check must come before the one on the pixels.
    empty.palette.clear();
    Animation noPalette;
    noPalette.frames = {{empty, 100}};
    EXPECT_EQ(formats::image::encodeGif(noPalette).refusal.text(), "the palette has 0 entries; an animation needs 1 to 256");
}

// Each failure of the encoder is told in words, with the step it broke
// off in, and leaves no bytes that could be taken for a whole file.
TEST(GifAnimation, EveryEncoderFailureIsReportedAndLeavesNoBytes)
{
    using formatstest::EncoderCall;
    struct Case {
        EncoderCall call;
        int nth;
        int error;
        std::string problem;
    };
    // Each frame makes two block calls, one for its codes and one for the empty block that ends
    // them: calls 1 and 2 belong to frame 0, 3 and 4 to frame 1, 5 and 6 to frame 2. giflib has no
    // text for 999, so the number itself is reported.
    const Case cases[] = {
        {EncoderCall::GifOpen, 1, E_GIF_ERR_NOT_ENOUGH_MEM,
         "the GIF encoder failed while writing the header: Failed to allocate required memory"},
        {EncoderCall::GifPutCode, 1, E_GIF_ERR_WRITE_FAILED,
         "the GIF encoder failed while writing frame 0: Failed to write to given file"},
        // The empty block that ends frame 1's codes: each frame's codes fit
        // in one block before it.
        {EncoderCall::GifPutCode, 4, E_GIF_ERR_DISK_IS_FULL,
         "the GIF encoder failed while writing frame 1: Write failed (disk full?)"},
        {EncoderCall::GifClose, 1, E_GIF_ERR_WRITE_FAILED,
         "the GIF encoder failed while writing the end of the file: Failed to write to given file"},
        {EncoderCall::GifPutCode, 5, 999, "the GIF encoder failed while writing frame 2: error 999"},
    };
    Animation animation;
    animation.frames = {{animationFrame(1), 100}, {animationFrame(2), 100}, {animationFrame(3), 100}};
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so its count of calls starts from zero for each case and
        // nothing stays armed afterwards.
        const formatstest::ScopedEncoderFault fault(c.call, c.nth, c.error);
        const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
        EXPECT_EQ(gif.refusal.text(), c.problem);
        EXPECT_TRUE(gif.bytes.empty()) << c.problem;
    }
    // With no fault armed the same animation encodes, which shows that the refusals above came
    // from the faults and left nothing behind.
    EXPECT_TRUE(formats::image::encodeGif(animation).ok());
}

}  // namespace

#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "rom/RomDiff.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::patternBytes;

constexpr std::size_t kRomSize = 817152 + 100;

std::size_t frameStart(int sprite, int frame)
{
    return static_cast<std::size_t>(rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, frame));
}

// One byte changed at each place where a frame meets the bytes around it,
// and at both ends of the file: it counts as a frame pixel or as a byte
// outside the catalogue, never both and never neither.
TEST(CompareRoms, EveryByteAtTheEdgesOfFramesCountsOnce)
{
    const Bytes base = patternBytes(kRomSize, 9);
    struct Case {
        std::string name;
        std::size_t at;
        bool inFrame;
    };
    const std::size_t first = frameStart(0, 0);
    const std::size_t last = frameStart(67, 5);
    const std::vector<Case> cases = {
        {"the first byte of the file", 0, false},
        {"the byte before the first frame", first - 1, false},
        {"the first byte of the first frame", first, true},
        {"the last byte of a frame", frameStart(3, 2) + 63, true},
        {"the first byte of the next frame", frameStart(3, 3), true},
        {"the last byte of the last frame", last + 63, true},
        {"the byte after the last frame", last + 64, false},
        {"the last byte of the file", kRomSize - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes changed = base;
        changed[c.at] ^= 0x10;
        const rom::RomDifference difference = rom::compareRoms(base, changed);
        EXPECT_FALSE(difference.equal);
        EXPECT_EQ(difference.frames.size(), c.inFrame ? 1u : 0u);
        EXPECT_EQ(difference.bytesOutsideCatalogue, c.inFrame ? 0 : 1);
        if (c.inFrame) {
            EXPECT_EQ(difference.frames.front().pixels, 1);
        }
    }
}

// A single byte after the last frame is the file's own tail, and counts.
TEST(CompareRoms, ALoneByteAfterTheLastFrameCounts)
{
    const std::size_t size = frameStart(67, 5) + 64 + 1;
    const Bytes base = patternBytes(size, 5);
    Bytes changed = base;
    changed[size - 1] ^= 0x01;
    const rom::RomDifference difference = rom::compareRoms(base, changed);
    EXPECT_TRUE(difference.frames.empty());
    EXPECT_EQ(difference.bytesOutsideCatalogue, 1);
}

// A pixel differs where either of its planes does; one pixel whose both
// planes change is still one pixel.
TEST(CompareRoms, PixelsCountOncePerPixelWhateverPlanesChange)
{
    const Bytes base = patternBytes(kRomSize, 3);
    const std::size_t at = frameStart(10, 1);
    Bytes changed = base;
    changed[at] ^= 0x80;      // row 0, leftmost pixel, low plane
    changed[at + 1] ^= 0x80;  // the same pixel, high plane
    changed[at + 62] ^= 0x01; // the last row of the last tile, rightmost pixel, low plane
    changed[at + 63] ^= 0x02; // the pixel beside it, high plane
    const rom::RomDifference difference = rom::compareRoms(base, changed);
    ASSERT_EQ(difference.frames.size(), 1u);
    EXPECT_EQ(difference.frames.front().sprite, 10);
    EXPECT_EQ(difference.frames.front().frame, 1);
    EXPECT_EQ(difference.frames.front().pixels, 3);
    EXPECT_EQ(difference.bytesOutsideCatalogue, 0);
}

TEST(CompareRoms, CountsPixelsOfChangedFramesAndTheBytesBetweenThem)
{
    Bytes base(1 << 20);
    for (std::size_t i = 0; i < base.size(); ++i) {
        base[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    }
    const std::size_t frame = frameStart(5, 1);
    const std::size_t last = frameStart(static_cast<int>(rom::catalogue().size()) - 1, rom::kFramesPerSprite - 1);
    const struct {
        std::string name;
        std::function<void(Bytes&)> edit;
        std::vector<rom::FrameDifference> frames;
        std::int64_t outside;
    } cases[] = {
        {"one pixel's low plane", [&](Bytes& b) { b[frame] ^= 0x80; }, {{5, 1, 1}}, 0},
        {"both planes of one pixel", [&](Bytes& b) { b[frame + 6] ^= 0x01; b[frame + 7] ^= 0x01; }, {{5, 1, 1}}, 0},
        {"eight pixels of a row and one of another tile",
         [&](Bytes& b) { b[frame + 1] ^= 0xFF; b[frame + 63] ^= 0x10; }, {{5, 1, 9}}, 0},
        {"bytes before the first frame and past the last",
         [&](Bytes& b) { b[0] ^= 1; b[0x100] ^= 1; b[0x101] ^= 1; b[last + 64] ^= 1; b.back() ^= 1; }, {}, 5},
        {"the last byte of a frame and of the one before it", [&](Bytes& b) { b[frame + 63] ^= 2; b[frame - 1] ^= 2; },
         {{5, 0, 1}, {5, 1, 1}}, 0},
        // Only the cut frame's bytes count: the rest of the longer file is no
        // byte of both.
        {"a shorter copy cuts the last frame off",
         [&](Bytes& b) { b.resize(last + 10); }, {}, 64 - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes edited = base;
        c.edit(edited);
        const rom::RomDifference difference = rom::compareRoms(base, edited);
        EXPECT_FALSE(difference.equal);
        ASSERT_EQ(difference.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(difference.frames[i].sprite, c.frames[i].sprite);
            EXPECT_EQ(difference.frames[i].frame, c.frames[i].frame);
            EXPECT_EQ(difference.frames[i].pixels, c.frames[i].pixels);
        }
        EXPECT_EQ(difference.bytesOutsideCatalogue, c.outside);
    }
    EXPECT_TRUE(rom::compareRoms(base, base).equal);
    EXPECT_TRUE(rom::compareRoms(Bytes{}, Bytes{}).equal);
}

}  // namespace

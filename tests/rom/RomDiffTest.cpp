// Two ROM images compared: changed catalogue frames with their pixel counts,
// and the other bytes that differ, counted once each.

#include "RomDiff.h"

#include "Catalogue.h"
#include "FrameMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rom {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t frameStart(int sprite, int frame)
{
    return static_cast<std::size_t>(frameOffset(catalogue()[static_cast<std::size_t>(sprite)].baseOffset, frame));
}

TEST(CompareRoms, CountsPixelsOfChangedFramesAndTheBytesBetweenThem)
{
    Bytes base(1 << 20);
    for (std::size_t i = 0; i < base.size(); ++i) {
        base[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    }
    const std::size_t frame = frameStart(5, 1);
    const std::size_t last = frameStart(static_cast<int>(catalogue().size()) - 1, kFramesPerSprite - 1);
    const struct {
        std::string name;
        std::function<void(Bytes&)> edit;
        std::vector<FrameDifference> frames;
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
        const RomDifference difference = compareRoms(base, edited);
        EXPECT_FALSE(difference.equal);
        ASSERT_EQ(difference.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(difference.frames[i].sprite, c.frames[i].sprite);
            EXPECT_EQ(difference.frames[i].frame, c.frames[i].frame);
            EXPECT_EQ(difference.frames[i].pixels, c.frames[i].pixels);
        }
        EXPECT_EQ(difference.bytesOutsideCatalogue, c.outside);
    }
    EXPECT_TRUE(compareRoms(base, base).equal);
    EXPECT_TRUE(compareRoms(Bytes{}, Bytes{}).equal);
}

}  // namespace
}  // namespace rom

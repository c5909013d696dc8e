#include "core/ModCore.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace modCore {
namespace {

TEST(ModCore, StartsZeroed)
{
    const ModCore state;
    EXPECT_EQ(state.Sprite, SpriteFrame{});
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(state.Palette[k], 0u);
        EXPECT_EQ(state.PaletteRGB[k], RGBTriple{});
    }
    EXPECT_EQ(state.CurColor, 0);
}

// The two default tables feed two colour paths (drawing and editing); they
// must describe the same colours.
TEST(ModCore, DefaultPalettesAgree)
{
    for (std::size_t k = 0; k < 4; ++k) {
        const RGBTriple& rgb = kDefaultPaletteRGB[k];
        EXPECT_EQ(kDefaultPalette[k], colourFromRGB(rgb.R, rgb.G, rgb.B)) << "entry " << k;
    }
}

}  // namespace
}  // namespace modCore

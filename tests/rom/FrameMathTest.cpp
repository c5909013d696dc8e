/*
 * Pins frame offsets for the first and last catalogue entries: frames lie 64 bytes apart, so the
 * first sprite's last frame starts at 786432 + 5 * 64 = 786752.
 */
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameMath, FramesLieOneAfterAnother)
{
    const std::int32_t first = rom::catalogue().front().baseOffset;
    const std::int32_t last = rom::catalogue().back().baseOffset;
    EXPECT_EQ(rom::frameOffset(first, 0), 786432);
    EXPECT_EQ(rom::frameOffset(first, rom::kLastFrame), 786752);
    EXPECT_EQ(rom::frameOffset(last, rom::kLastFrame), 817088);
    EXPECT_EQ(rom::frameOffset(last, rom::kLastFrame) + 63, 817151);
}

}  // namespace

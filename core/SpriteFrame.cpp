#include "SpriteFrame.h"

namespace modCore {

std::array<std::uint8_t, kFrameBytes> SpriteFrame::toBytes() const
{
    std::array<std::uint8_t, kFrameBytes> bytes{};
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        bytes[i] = byte(i);
    }
    return bytes;
}

SpriteFrame SpriteFrame::fromBytes(std::span<const std::uint8_t, kFrameBytes> bytes)
{
    SpriteFrame frame;
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        frame.byte(i) = bytes[i];
    }
    return frame;
}

int SpriteFrame::pixel(int x, int y) const
{
    constexpr int kTileSide = 8;
    const Tile& tile = tiles[(y >= kTileSide ? 2 : 0) + (x >= kTileSide ? 1 : 0)];
    const int row = y % kTileSide;
    const int shift = 7 - x % kTileSide;
    const int low = (tile[2 * row] >> shift) & 1;
    const int high = (tile[2 * row + 1] >> shift) & 1;
    return low + 2 * high;
}

}  // namespace modCore

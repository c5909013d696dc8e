/*
 * Converts a 16x16 frame between its 64 stored bytes and colour indices. Pixel and row access both
 * pick a tile with tileOf, then the two plane bytes of the row inside that tile. The low plane
 * holds bit 0 of a colour index and the high plane bit 1, and writers and readers must agree on
 * this and on bit 7 being the leftmost pixel.
 */
#include "core/SpriteFrame.h"

namespace modCore {

namespace {

constexpr int kTileSide = 8;

// Gives 0 to 3 in the order the tiles are stored: (10, 3) lies right of the middle and above it,
// so it is tile 1. Coordinates must be 0 to 15, as larger ones still land in the right or bottom
// tiles.
std::size_t tileOf(int x, int y)
{
    return static_cast<std::size_t>((y >= kTileSide ? 2 : 0) + (x >= kTileSide ? 1 : 0));
}

// The operands are promoted to int, so ~bit has its upper bits set; the cast brings the result
// back to one byte.
void setBit(std::uint8_t& byte, std::uint8_t bit, bool on)
{
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

}  // namespace

// byte(i) counts through the tiles in stored order, so byte 20 is byte 4 of tile 1. fromBytes uses
// the same numbering, which makes the two exact inverses.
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
    const Tile& tile = tiles[tileOf(x, y)];
    const int row = y % kTileSide;
    // For pixel (10, 3) the column inside the tile is 2, so the shift is 5, and the row's planes
    // are bytes 6 and 7 of tile 1.
    const int shift = 7 - x % kTileSide;
    const int low = (tile[2 * row] >> shift) & 1;
    const int high = (tile[2 * row + 1] >> shift) & 1;
    return low + 2 * high;
}

void SpriteFrame::setPixel(int x, int y, int colourIndex)
{
    Tile& tile = tiles[tileOf(x, y)];
    const int row = y % kTileSide;
    // The mask starts at the leftmost pixel's bit and moves right: column 2 gives 0x20, the same
    // bit that pixel reaches with a shift of 5.
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % kTileSide));
    setBit(tile[2 * row], bit, (colourIndex & 1) != 0);
    setBit(tile[2 * row + 1], bit, (colourIndex & 2) != 0);
}

std::array<int, 16> SpriteFrame::row(int y) const
{
    std::array<int, 16> indices{};
    const int tileRow = y % kTileSide;
    // Half 0 is the left tile and half 1 the right one, so each tile's plane bytes are fetched
    // once for eight pixels.
    for (int half = 0; half < 2; ++half) {
        const Tile& tile = tiles[tileOf(half * kTileSide, y)];
        const unsigned low = tile[static_cast<std::size_t>(2 * tileRow)];
        const unsigned high = tile[static_cast<std::size_t>(2 * tileRow + 1)];
        for (int x = 0; x < kTileSide; ++x) {
            const int shift = 7 - x;
            indices[static_cast<std::size_t>(half * kTileSide + x)] =
                static_cast<int>(((low >> shift) & 1u) | ((high >> shift) & 1u) << 1);
        }
    }
    return indices;
}

void SpriteFrame::setRow(int y, std::span<const int, 16> colourIndices)
{
    const int tileRow = y % kTileSide;
    for (int half = 0; half < 2; ++half) {
        unsigned low = 0;
        unsigned high = 0;
        for (int x = 0; x < kTileSide; ++x) {
            const auto index = static_cast<unsigned>(colourIndices[static_cast<std::size_t>(half * kTileSide + x)]);
            // Each step pushes the earlier pixels one bit up, so after eight steps the first is in
            // bit 7. The indices 3, 1, 0, 0, 0, 0, 0, 0 give low 0xC0 and high 0x80. Only the two
            // lowest bits of an index count.
            low = low << 1 | (index & 1u);
            high = high << 1 | (index >> 1 & 1u);
        }
        Tile& tile = tiles[tileOf(half * kTileSide, y)];
        tile[static_cast<std::size_t>(2 * tileRow)] = static_cast<std::uint8_t>(low);
        tile[static_cast<std::size_t>(2 * tileRow + 1)] = static_cast<std::uint8_t>(high);
    }
}

}  // namespace modCore

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace modCore {

constexpr std::size_t kTileBytes = 16;
constexpr std::size_t kTilesPerFrame = 4;
constexpr std::size_t kFrameBytes = kTileBytes * kTilesPerFrame;

// One 8x8 tile in the Game Boy two-bit-per-pixel format: row r is byte 2r
// (low plane) and byte 2r+1 (high plane), bit 7 the leftmost pixel.
using Tile = std::array<std::uint8_t, kTileBytes>;

// One 16x16 frame exactly as it lies in the ROM: tiles top-left, top-right,
// bottom-left, bottom-right, 16 bytes each, no header.
struct SpriteFrame {
    std::array<Tile, kTilesPerFrame> tiles{};

    std::uint8_t& byte(std::size_t index) { return tiles[index / kTileBytes][index % kTileBytes]; }
    std::uint8_t byte(std::size_t index) const { return tiles[index / kTileBytes][index % kTileBytes]; }

    std::array<std::uint8_t, kFrameBytes> toBytes() const;
    static SpriteFrame fromBytes(std::span<const std::uint8_t, kFrameBytes> bytes);

    // Colour index 0..3 of frame pixel (x, y), both 0..15.
    int pixel(int x, int y) const;
    // Makes frame pixel (x, y), both 0..15, colour index 0..3; both of its
    // plane bits are set or cleared, so the pixel's old colour does not matter.
    void setPixel(int x, int y, int colourIndex);

    // The 16 colour indices of row y (0..15), left to right; and the row set
    // from 16 colour indices 0..3 at once, its four plane bytes each written
    // whole, for whole images.
    std::array<int, 16> row(int y) const;
    void setRow(int y, std::span<const int, 16> colourIndices);

    friend bool operator==(const SpriteFrame&, const SpriteFrame&) = default;
};

}  // namespace modCore

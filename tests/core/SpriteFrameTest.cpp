/*
 * Checks that a frame of 16 by 16 pixels maps onto its bytes as expected, first as raw bytes, then
 * pixel by pixel, then a row at a time. The layout tests place known bytes in the tiles and read
 * pixels. The writing tests go the other way and compare bytes or whole frames, so the reader and
 * the writer are each also held to fixed values and not only to each other.
 */
#include "core/SpriteFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace modCore {
namespace {

// The factor 7 is odd, so the values, taken modulo 256, repeat only after 256 bytes. Two bytes
// swapped within a frame therefore show up as a mismatch.
std::array<std::uint8_t, kFrameBytes> countingBytes()
{
    std::array<std::uint8_t, kFrameBytes> bytes{};
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

TEST(SpriteFrame, BytesLieTileAfterTileInRomOrder)
{
    const auto bytes = countingBytes();
    const SpriteFrame frame = SpriteFrame::fromBytes(bytes);
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        EXPECT_EQ(frame.tiles[i / 16][i % 16], bytes[i]) << "byte " << i;
    }
    EXPECT_EQ(frame.toBytes(), bytes);
}

TEST(SpriteFrame, DecodesTheDocumentedRow)
{
    SpriteFrame frame;
    // 0x3C is 00111100 and gives the low bit of each index; 0x7E is 01111110 and gives the high
    // bit. Column 0 has 0 and 0, so index 0; column 1 has 0 and 1, so index 2; column 2 has 1 and
    // 1, so index 3.
    frame.tiles[0][0] = 0x3C;
    frame.tiles[0][1] = 0x7E;
    std::vector<int> row;
    for (int x = 0; x < 8; ++x) {
        row.push_back(frame.pixel(x, 0));
    }
    EXPECT_EQ(row, (std::vector<int>{0, 2, 3, 3, 3, 3, 2, 0}));
}

TEST(SpriteFrame, LocatesEachPixelInItsTileRowAndColumn)
{
    // Each case sets one bit. For {3, 6, 0x10}, tile 3 starts at pixel (8, 8), byte 6 is the low
    // plane of its row 3, and 0x10 is column 3 counted from the left, which gives pixel (11, 11)
    // with index 1.
    const struct {
        std::size_t tile;
        std::size_t byteIndex;
        std::uint8_t value;
        int x;
        int y;
        int index;
    } cases[] = {
        {0, 0, 0x80, 0, 0, 1},
        {0, 1, 0x80, 0, 0, 2},
        {0, 0, 0x01, 7, 0, 1},
        {0, 15, 0x01, 7, 7, 2},
        {1, 0, 0x80, 8, 0, 1},
        {1, 3, 0x40, 9, 1, 2},
        {2, 0, 0x80, 0, 8, 1},
        {2, 14, 0x01, 7, 15, 1},
        {3, 6, 0x10, 11, 11, 1},
        {3, 15, 0x01, 15, 15, 2},
    };
    for (const auto& c : cases) {
        SpriteFrame frame;
        frame.tiles[c.tile][c.byteIndex] = c.value;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The other 255 pixels must stay 0, so a bit that is also read at a second place
                // fails.
                const int expected = (x == c.x && y == c.y) ? c.index : 0;
                EXPECT_EQ(frame.pixel(x, y), expected)
                    << "tile " << c.tile << " byte " << c.byteIndex << " pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(SpriteFrame, BothPlanesSetGiveIndexThree)
{
    SpriteFrame frame;
    frame.tiles[3][14] = 0x01;
    frame.tiles[3][15] = 0x01;
    EXPECT_EQ(frame.pixel(15, 15), 3);
    EXPECT_EQ(frame.pixel(14, 15), 0);
}

TEST(SpriteFrame, SetPixelReadsBackAndLeavesEveryOtherPixelAlone)
{
    const SpriteFrame start = SpriteFrame::fromBytes(countingBytes());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            for (int index = 0; index < 4; ++index) {
                // Each write starts from a fresh copy, so a failure belongs to this one pixel and
                // index.
                SpriteFrame frame = start;
                frame.setPixel(x, y, index);
                EXPECT_EQ(frame.pixel(x, y), index) << "pixel (" << x << ", " << y << ")";
                int othersChanged = 0;
                for (int v = 0; v < 16; ++v) {
                    for (int u = 0; u < 16; ++u) {
                        if ((u != x || v != y) && frame.pixel(u, v) != start.pixel(u, v)) {
                            ++othersChanged;
                        }
                    }
                }
                EXPECT_EQ(othersChanged, 0) << "pixel (" << x << ", " << y << ") index " << index;
            }
        }
    }
}

TEST(SpriteFrame, SetPixelEncodesTheDocumentedRow)
{
    SpriteFrame frame;
    const std::vector<int> row = {0, 2, 3, 3, 3, 3, 2, 0};
    for (int x = 0; x < 8; ++x) {
        frame.setPixel(x, 0, row[static_cast<std::size_t>(x)]);
    }
    SpriteFrame expected;
    expected.tiles[0][0] = 0x3C;
    expected.tiles[0][1] = 0x7E;
    EXPECT_EQ(frame, expected);
}

TEST(SpriteFrame, SetPixelSetsAndClearsBothPlaneBits)
{
    SpriteFrame frame;
    frame.setPixel(15, 15, 3);
    EXPECT_EQ(frame.tiles[3][14], 0x01);
    EXPECT_EQ(frame.tiles[3][15], 0x01);

    // Starting from all ones shows the clearing. Pixel (9, 1) is column 1 of row 1 in tile 1, so
    // its mask is 0x40 in bytes 2 and 3, and 0xFF becomes 0xBF. Index 2 then sets the high plane
    // alone.
    frame.tiles[1].fill(0xFF);
    frame.setPixel(9, 1, 0);
    EXPECT_EQ(frame.tiles[1][2], 0xBF);
    EXPECT_EQ(frame.tiles[1][3], 0xBF);
    frame.setPixel(9, 1, 2);
    EXPECT_EQ(frame.tiles[1][2], 0xBF);
    EXPECT_EQ(frame.tiles[1][3], 0xFF);
}

// A whole row read or written at once agrees with its pixels one by one, in
// every row of both tile rows and on both sides of the tile seam.
TEST(SpriteFrame, RowsAgreeWithTheirPixels)
{
    SpriteFrame frame;
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        frame.byte(i) = static_cast<std::uint8_t>(i * 37 + 11);
    }
    for (int y = 0; y < 16; ++y) {
        const std::array<int, 16> row = frame.row(y);
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(row[static_cast<std::size_t>(x)], frame.pixel(x, y)) << x << ", " << y;
        }
    }

    // Both copies start from the same filled frame, so setRow must clear old bits as well as set
    // new ones. Comparing whole frames after each row also catches a write that spills into
    // another row.
    SpriteFrame byRows = frame;
    SpriteFrame byPixels = frame;
    for (int y = 0; y < 16; ++y) {
        std::array<int, 16> indices{};
        for (int x = 0; x < 16; ++x) {
            indices[static_cast<std::size_t>(x)] = (x * 3 + y * 5 + x * y) % 4;
            byPixels.setPixel(x, y, indices[static_cast<std::size_t>(x)]);
        }
        byRows.setRow(y, indices);
        EXPECT_EQ(byRows, byPixels) << "after row " << y;
    }
}

}  // namespace
}  // namespace modCore

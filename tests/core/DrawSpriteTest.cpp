/*
 * Draws sprite frames onto a canvas that records what it is told, then checks the result from two
 * sides. The image shows which colour each pixel ended with, and the log of fills shows the order
 * and number of the calls. A frame is four tiles of 8x8 pixels, two bytes to a row, and each frame
 * pixel becomes one 8x8 cell of the 128x128 canvas. Expected colours come from hand-worked cells,
 * from the frame's own pixel lookup, or from a second drawing.
 */
#include "core/DrawSprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace modCore {
namespace {

constexpr int kCanvasSide = 128;

// Distinct colours so that every entry can be told apart in the image.
constexpr SpritePalette kTestPalette = {0x00111111u, 0x00222222u, 0x00333333u, 0x00444444u};

struct Fill {
    float x;
    float y;
    Colour colour;
    // Lets whole logs be compared with EXPECT_EQ in the redraw test.
    friend bool operator==(const Fill&, const Fill&) = default;
};

// Keeps the log of calls and a persistent 128x128 image, as the real canvas
// keeps what is drawn until it is drawn over.
class RecordingCanvas : public Canvas {
public:
    RecordingCanvas() { image.fill(kUnpainted); }

    // The call is logged before any clipping, so a box placed off the canvas still appears in the
    // log although it leaves no pixels.
    void fillBox(float x, float y, Colour colour) override
    {
        fills.push_back({x, y, colour});
        ++callsSinceRefresh;
        const int left = static_cast<int>(x);
        const int top = static_cast<int>(y);
        for (int py = top; py < top + kCellSize; ++py) {
            for (int px = left; px < left + kCellSize; ++px) {
                // Without this bound a box reaching over the right edge would spill into the next
                // row, and one past the bottom would write outside the array.
                if (px >= 0 && px < kCanvasSide && py >= 0 && py < kCanvasSide) {
                    image[static_cast<std::size_t>(py * kCanvasSide + px)] = colour;
                }
            }
        }
    }

    void refresh() override
    {
        ++refreshes;
        // Starting again from zero means the count ends at 0 only if no fill follows the last
        // refresh.
        callsSinceRefresh = 0;
    }

    Colour at(int x, int y) const { return image[static_cast<std::size_t>(y * kCanvasSide + x)]; }

    // The top byte is set here and clear in the test palette's entries, so a pixel that was never
    // painted cannot pass for a drawn one.
    static constexpr Colour kUnpainted = 0xFF000000u;
    std::vector<Fill> fills;
    std::array<Colour, kCanvasSide * kCanvasSide> image{};
    int refreshes = 0;
    int callsSinceRefresh = 0;
};

// Colour of every 8x8 cell, checked pixel by pixel so that a cell painted
// only in part shows up.
void expectCells(const RecordingCanvas& canvas, const std::function<Colour(int, int)>& cellColour)
{
    for (int y = 0; y < kCanvasSide; ++y) {
        for (int x = 0; x < kCanvasSide; ++x) {
            // Integer division drops the offset inside the cell: x = 77 gives 77 / 8 = 9, then 9 *
            // 8 = 72, the cell's left edge.
            const Colour expected = cellColour(x / kCellSize * kCellSize, y / kCellSize * kCellSize);
            // ASSERT leaves the helper at the first wrong pixel, which avoids thousands of
            // messages for one bad image.
            ASSERT_EQ(canvas.at(x, y), expected) << "canvas pixel (" << x << ", " << y << ")";
        }
    }
}

// Fills the frame with a repeatable pseudo-random pattern, the same on each run because the seed
// is fixed. The unsigned multiplication wraps by definition, and the bytes come from bits 16 to 23
// because the lowest bits of such a generator repeat after short periods.
SpriteFrame patternedFrame()
{
    SpriteFrame frame;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < kFrameBytes; ++i) {
        state = state * 1103515245u + 12345u;
        frame.byte(i) = static_cast<std::uint8_t>(state >> 16);
    }
    return frame;
}

TEST(DrawSprite, PaintsTheDocumentedCells)
{
    // Each case sets a few bits and names the one cell that differs, with its palette entry and
    // the entry of the other cells. For tile 2, bytes 14 and 15 are the two planes of row 7, and
    // 0x01 is the rightmost column. The tile starts at (0, 64), so the cell is at (7 * 8, 64 + 7 *
    // 8) = (56, 120), and both planes together give entry 1 + 2 = 3.
    const struct {
        const char* name;
        std::function<void(SpriteFrame&)> setUp;
        int cellX;
        int cellY;
        std::size_t cellEntry;
        std::size_t otherEntry;
    } cases[] = {
        {"all zero", [](SpriteFrame&) {}, 0, 0, 0, 0},
        {"all 0xFF", [](SpriteFrame& f) { for (auto& tile : f.tiles) tile.fill(0xFF); }, 0, 0, 3, 3},
        {"tile 1 low plane", [](SpriteFrame& f) { f.tiles[1][0] = 0x80; }, 64, 0, 1, 0},
        {"tile 1 high plane", [](SpriteFrame& f) { f.tiles[1][1] = 0x80; }, 64, 0, 2, 0},
        {"tile 2 last row", [](SpriteFrame& f) { f.tiles[2][14] = 0x01; f.tiles[2][15] = 0x01; }, 56, 120, 3, 0},
        {"tile 3 top right", [](SpriteFrame& f) { f.tiles[3][0] = 0x01; }, 120, 64, 1, 0},
        {"tile 0 row 3", [](SpriteFrame& f) { f.tiles[0][7] = 0x20; }, 16, 24, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame frame;
        c.setUp(frame);
        RecordingCanvas canvas;
        DrawSprite(canvas, frame, kTestPalette);
        expectCells(canvas, [&](int x, int y) {
            return kTestPalette[(x == c.cellX && y == c.cellY) ? c.cellEntry : c.otherEntry];
        });
    }
}

TEST(DrawSprite, DecodesTheDocumentedRow)
{
    SpriteFrame frame;
    // The low plane 0x3C is 00111100 and the high plane 0x7E is 01111110. Column 1 has only the
    // high bit, entry 2, while columns 2 to 5 have both, entry 3.
    frame.tiles[0][0] = 0x3C;
    frame.tiles[0][1] = 0x7E;
    RecordingCanvas canvas;
    DrawSprite(canvas, frame, kTestPalette);
    const std::array<std::size_t, 8> rowEntries = {0, 2, 3, 3, 3, 3, 2, 0};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(canvas.at(c * 8, 0), kTestPalette[rowEntries[static_cast<std::size_t>(c)]]) << "column " << c;
    }
}

TEST(DrawSprite, AgreesWithTheFramePixels)
{
    const SpriteFrame frame = patternedFrame();
    RecordingCanvas canvas;
    DrawSprite(canvas, frame, kTestPalette);
    expectCells(canvas, [&](int x, int y) {
        // The lookup takes frame pixels from 0 to 15, so the canvas corner is divided back by the
        // cell size.
        return kTestPalette[static_cast<std::size_t>(frame.pixel(x / kCellSize, y / kCellSize))];
    });
}

TEST(DrawSprite, FillsTileByTileRowByRowColumnByColumn)
{
    RecordingCanvas canvas;
    DrawSprite(canvas, SpriteFrame{}, kTestPalette);
    // Must stop the test on failure, since the table below indexes the log up to call 255.
    ASSERT_EQ(canvas.fills.size(), 256u);

    // Call n belongs to tile n / 64, row n % 64 / 8 and column n % 8. Call 127 is tile 1, row 7,
    // column 7: x = 64 + 56 = 120 and y = 56.
    const struct {
        std::size_t call;
        float x;
        float y;
    } cases[] = {
        {0, 0, 0},     {1, 8, 0},     {7, 56, 0},    {8, 0, 8},     {63, 56, 56},
        {64, 64, 0},   {65, 72, 0},   {72, 64, 8},   {127, 120, 56},
        {128, 0, 64},  {191, 56, 120},
        {192, 64, 64}, {255, 120, 120},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas.fills[c.call].x, c.x) << "call " << c.call;
        EXPECT_EQ(canvas.fills[c.call].y, c.y) << "call " << c.call;
    }
}

TEST(DrawSprite, CoversEveryCellOnceThenRefreshesOnce)
{
    RecordingCanvas canvas;
    DrawSprite(canvas, patternedFrame(), kTestPalette);

    // A set drops duplicates, so it cannot show a cell filled twice. Together with the count of
    // 256 fills it does: 256 calls that reach 256 different corners leave no room for a repeat.
    std::set<std::pair<float, float>> corners;
    for (const Fill& fill : canvas.fills) {
        corners.insert({fill.x, fill.y});
    }
    std::set<std::pair<float, float>> allCells;
    for (int y = 0; y < kCanvasSide; y += kCellSize) {
        for (int x = 0; x < kCanvasSide; x += kCellSize) {
            allCells.insert({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    EXPECT_EQ(canvas.fills.size(), 256u);
    EXPECT_EQ(corners, allCells);
    EXPECT_EQ(canvas.refreshes, 1);
    EXPECT_EQ(canvas.callsSinceRefresh, 0) << "a fill came after the refresh";
}

TEST(DrawSprite, RedrawingReplacesTheWholeImage)
{
    const SpriteFrame frame = patternedFrame();
    RecordingCanvas once;
    DrawSprite(once, frame, kTestPalette);

    RecordingCanvas twice;
    DrawSprite(twice, frame, kTestPalette);
    // Copied before the log is cleared, because the canvas appends the second drawing's fills to
    // the same vector.
    const std::vector<Fill> firstFills = twice.fills;
    twice.fills.clear();
    DrawSprite(twice, frame, kTestPalette);
    EXPECT_EQ(twice.fills, firstFills);
    EXPECT_EQ(twice.image, once.image);

    RecordingCanvas overdrawn;
    // With all bits set, each pixel is entry 3. Any cell the second drawing missed would keep that
    // colour and differ from the image drawn on a fresh canvas, unless the frame has entry 3 there
    // too.
    SpriteFrame black;
    for (auto& tile : black.tiles) {
        tile.fill(0xFF);
    }
    DrawSprite(overdrawn, black, kTestPalette);
    DrawSprite(overdrawn, frame, kTestPalette);
    EXPECT_EQ(overdrawn.image, once.image);
}

}  // namespace
}  // namespace modCore

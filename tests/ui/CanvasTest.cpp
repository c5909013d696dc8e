/*
 * Checks how DrawSprite turns the 64 bytes of a frame into the 128 x 128 canvas, and how fillBox
 * clips at its edges. The drawing test translates the image back into palette entries and compares
 * all of them with an expected list, so a stray pixel anywhere fails it.
 */
#include "core/DrawSprite.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The four colours differ, so a colour found here stands for exactly one entry.
const modCore::SpritePalette kPalette = {0xFFFFFF, 0x80C0FF, 0x0000FF, 0x000000};

// Every pixel of the canvas image, as palette entries; -1 for any other colour.
std::vector<int> entriesOf(const QImage& image)
{
    // Filled row by row, so pixel (x, y) is at y * 128 + x, the same order oneCell uses.
    std::vector<int> entries;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const QColor c = image.pixelColor(x, y);
            const modCore::Colour colour = modCore::colourFromRGB(std::uint32_t(c.red()), std::uint32_t(c.green()), std::uint32_t(c.blue()));
            const auto it = std::find(kPalette.begin(), kPalette.end(), colour);
            entries.push_back(it == kPalette.end() ? -1 : int(it - kPalette.begin()));
        }
    return entries;
}

// The expected image: every pixel entry 0 but the 8 x 8 cell at (cx, cy).
std::vector<int> oneCell(int cx, int cy, int entry)
{
    // The cell must lie wholly inside the image, as nothing here clips cx and cy.
    std::vector<int> entries(128 * 128, 0);
    for (int y = cy; y < cy + 8; ++y)
        for (int x = cx; x < cx + 8; ++x) entries[std::size_t(y * 128 + x)] = entry;
    return entries;
}

TEST(Canvas, DrawSpriteCoversTheWholeCanvasInThePaletteColours)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint8_t>> bytes;  // frame byte, value
        std::vector<int> expected;
    };
    std::vector<std::pair<int, std::uint8_t>> allOnes;
    for (int i = 0; i < 64; ++i) allOnes.emplace_back(i, 0xFF);
    // A tile takes 16 bytes, two per row with the low plane first, and a sprite pixel covers 8 x 8
    // canvas pixels. Byte 16 thus starts tile 1, the top right one, and its bit 7 is sprite pixel
    // (8, 0), drawn at (64, 0). Bytes 46 and 47 are row 7 of tile 2, the bottom left one; bit 0 is
    // sprite pixel (7, 15), drawn at (56, 120), and both planes set give entry 3.
    const Case cases[] = {
        {"all zero", {}, std::vector<int>(128 * 128, 0)},
        {"all 0xFF", allOnes, std::vector<int>(128 * 128, 3)},
        {"tile 1 low plane bit 7", {{16, 0x80}}, oneCell(64, 0, 1)},
        {"tile 1 high plane bit 7", {{17, 0x80}}, oneCell(64, 0, 2)},
        {"tile 2 row 7 bit 0", {{32 + 14, 0x01}, {32 + 15, 0x01}}, oneCell(56, 120, 3)},
    };
    ui::SpriteCanvas canvas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame for each case, so bytes set by the previous one do not carry over.
        modCore::SpriteFrame frame;
        for (const auto& [index, value] : c.bytes) frame.byte(std::size_t(index)) = value;
        // Drawn over whatever was there before, twice: nothing accumulates.
        modCore::DrawSprite(canvas, frame, kPalette);
        EXPECT_EQ(entriesOf(canvas.image()), c.expected);
        modCore::DrawSprite(canvas, frame, kPalette);
        EXPECT_EQ(entriesOf(canvas.image()), c.expected);
    }
}

TEST(Canvas, FillBoxStaysInsideTheCanvas)
{
    ui::SpriteCanvas canvas;
    const QImage before = canvas.image();
    // A box is 8 x 8, so this one keeps only 124..127 on both axes, the next only 0..3, and the
    // third lies wholly outside. The checks below look at the last painted pixel and its first
    // unpainted neighbour.
    canvas.fillBox(124, 124, 0x000000);
    canvas.fillBox(-4, -4, 0x000000);
    canvas.fillBox(200, 5, 0x000000);
    EXPECT_EQ(canvas.image().pixelColor(127, 127), QColor(0, 0, 0));
    EXPECT_EQ(canvas.image().pixelColor(123, 123), before.pixelColor(123, 123));
    EXPECT_EQ(canvas.image().pixelColor(3, 3), QColor(0, 0, 0));
    EXPECT_EQ(canvas.image().pixelColor(4, 4), before.pixelColor(4, 4));
    EXPECT_EQ(canvas.image().size(), QSize(128, 128));
}

}  // namespace

/*
 * Turns a list of sprite frames into one palette image in two steps that share a SheetLayout.
 * sheetLayout checks the options and works out every rectangle in enlarged pixels; composeSheet
 * checks the frames against that layout and paints into those rectangles. The painting helpers do
 * no bounds checks of their own, so a layout passed to composeSheet must have rectangles that lie
 * inside its width and height. Dividers are never drawn: the sheet starts out filled with their
 * index and the rest is painted over it.
 */
#include "formats/image/Sheet.h"

#include "formats/image/Scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace formats::image {

namespace {

// The ten digits, each five rows of three pixels, the leftmost the highest bit.
constexpr std::uint8_t kDigits[10][kSheetDigitHeight] = {
    {0b111, 0b101, 0b101, 0b101, 0b111},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b111, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b111, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b001, 0b001, 0b001},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b111},  // 9
};

// Both factors are widened before multiplying, since width and height each fit an int but their
// product may not. The place must lie inside the sheet.
std::uint8_t* rowAt(Image& sheet, int x, int y)
{
    return sheet.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width) +
           static_cast<std::size_t>(x);
}

// Rows y + 1 to y + scale - 1 of the width pixels from x become copies of
// row y: what a row enlarged scale times down the sheet repeats.
void repeatRow(Image& sheet, int x, int y, int width, int scale)
{
    // The pointer stays valid through the loop because indices is not resized while drawing. At
    // scale 1 the loop does nothing.
    const std::uint8_t* first = rowAt(sheet, x, y);
    for (int copy = 1; copy < scale; ++copy) {
        std::memcpy(rowAt(sheet, x, y + copy), first, static_cast<std::size_t>(width));
    }
}

// The number's digits from the band's top-left corner, one pixel in, each
// font pixel scale x scale; digits past the band's right edge are left out.
void drawNumber(Image& sheet, const SheetRect& band, int number, int scale)
{
    // The number must not be negative, since each character is used below as an index into kDigits
    // and a minus sign would fall outside it.
    const std::string text = std::to_string(number);
    for (std::size_t d = 0; d < text.size(); ++d) {
        const int left = band.x + scale * (1 + static_cast<int>(d) * (kSheetDigitWidth + 1));
        // A digit is drawn whole or not at all. A strip of one frame is 16 pixels wide at 1x and
        // its digits start at 1, 5, 9 and 13, so four fit (13 + 3 = 16) and a fifth, at 17, ends
        // the number. The scale multiplies both sides, so the same digits show at every scale.
        if (left + kSheetDigitWidth * scale > band.x + band.width) {
            return;
        }
        const auto& glyph = kDigits[text[d] - '0'];
        for (int y = 0; y < kSheetDigitHeight; ++y) {
            const int top = band.y + scale * (1 + y);
            std::uint8_t* row = rowAt(sheet, left, top);
            for (int x = 0; x < kSheetDigitWidth; ++x) {
                // Column 0 tests bit 2, the highest. The top row of the digit 1, 0b010, paints
                // only column 1; clear bits leave the divider colour that is already there.
                if (glyph[y] >> (kSheetDigitWidth - 1 - x) & 1) {
                    std::fill_n(row + x * scale, scale, kSheetNumberIndex);
                }
            }
            repeatRow(sheet, left, top, kSheetDigitWidth * scale, scale);
        }
    }
}

// The frame into its place: each of its rows enlarged once into the sheet,
// then copied down for the rest of its scale rows.
void drawFrame(Image& sheet, const SheetRect& rect, const FrameIndices& frame, int scale)
{
    for (int y = 0; y < kSheetFrameSide; ++y) {
        const int top = rect.y + y * scale;
        std::uint8_t* row = rowAt(sheet, rect.x, top);
        const std::uint8_t* source = frame.data() + static_cast<std::size_t>(y) * kSheetFrameSide;
        // At 1x a row is already in its final form, so one copy replaces sixteen fills and there
        // is nothing to repeat.
        if (scale == 1) {
            std::memcpy(row, source, kSheetFrameSide);
            continue;
        }
        for (int x = 0; x < kSheetFrameSide; ++x) {
            std::fill_n(row + x * scale, scale, source[x]);
        }
        repeatRow(sheet, rect.x, top, rect.width, scale);
    }
}

}  // namespace

SheetLayout sheetLayout(int sprites, int framesPerSprite, const SheetOptions& options)
{
    // These checks come first because the column count is a divisor below.
    if (sprites < 1 || framesPerSprite < 1 || options.columns < 1) {
        throw std::invalid_argument("a sheet needs at least one sprite, one frame and one column");
    }
    const int scale = options.scale;
    if (scale < kMinScale || scale > kMaxScale) {
        throw std::invalid_argument("sheet scale " + std::to_string(scale) + " is outside " +
                                    std::to_string(kMinScale) + " to " + std::to_string(kMaxScale));
    }
    SheetLayout layout;
    layout.scale = scale;
    layout.framesPerSprite = framesPerSprite;
    layout.numbers = options.numbers;
    // Fewer sprites than columns must not widen the sheet past its only row.
    layout.columns = std::min(options.columns, sprites);
    // Division rounded up: 10 sprites in 4 columns give (10 + 3) / 4 = 3 rows, the last holding
    // two strips.
    layout.rows = (sprites + layout.columns - 1) / layout.columns;

    const int frameSide = kSheetFrameSide * scale;
    const int divider = kSheetDivider * scale;
    const int band = options.numbers ? kSheetNumberBand * scale : 0;
    // Sizes are summed in 64 bits so that the check below sees the true value before it is
    // narrowed. Four columns of two frames at 1x make 4 * 32 + 3 = 131 pixels, with no divider
    // after the last strip.
    const std::int64_t stripWidth = static_cast<std::int64_t>(frameSide) * framesPerSprite;
    const int cellHeight = band + frameSide;
    const std::int64_t width = layout.columns * stripWidth + (layout.columns - 1) * std::int64_t{divider};
    const std::int64_t height = layout.rows * std::int64_t{cellHeight} + (layout.rows - 1) * std::int64_t{divider};
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) {
        throw std::length_error("a sheet of " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels is too large");
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    layout.sprites.reserve(static_cast<std::size_t>(sprites));
    for (int sprite = 0; sprite < sprites; ++sprite) {
        SheetSprite place;
        place.sprite = sprite;
        // With 4 columns, two frames and numbers at 1x, sprite 5 stands in column 1 of row 1: left
        // is 33, and top is 7 + 16 + 1 = 24. Its frames begin below the band, at 31.
        const int left = (sprite % layout.columns) * static_cast<int>(stripWidth + divider);
        const int top = (sprite / layout.columns) * (cellHeight + divider);
        if (options.numbers) {
            place.number = {left, top, static_cast<int>(stripWidth), band};
        }
        place.area = {left, top + band, static_cast<int>(stripWidth), frameSide};
        for (int frame = 0; frame < framesPerSprite; ++frame) {
            place.frames.push_back({left + frame * frameSide, place.area.y, frameSide, frameSide});
        }
        layout.sprites.push_back(std::move(place));
    }
    return layout;
}

Image composeSheet(const SheetLayout& layout, std::span<const FrameIndices> frames, const SheetColours& colours)
{
    const std::size_t expected = layout.sprites.size() * static_cast<std::size_t>(layout.framesPerSprite);
    if (frames.size() != expected) {
        throw std::invalid_argument("a sheet of " + std::to_string(layout.sprites.size()) + " sprites needs " +
                                    std::to_string(expected) + " frames, not " + std::to_string(frames.size()));
    }
    // All frames are checked before the image is made. An index of 4 or 5 would otherwise show as
    // divider or number colour.
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto beyond = std::find_if(frames[f].begin(), frames[f].end(), [](std::uint8_t index) { return index > 3; });
        if (beyond != frames[f].end()) {
            throw std::invalid_argument("frame " + std::to_string(f) + " holds colour index " +
                                        std::to_string(*beyond) + ", beyond 0 to 3");
        }
    }
    Image sheet;
    sheet.width = layout.width;
    sheet.height = layout.height;
    sheet.indexed = true;
    // The order of these additions must match kSheetDividerIndex and kSheetNumberIndex: the four
    // frame colours take 0 to 3, the divider 4 and the numbers 5.
    sheet.palette.assign(colours.frames.begin(), colours.frames.end());
    sheet.palette.push_back(colours.divider);
    if (layout.numbers) {
        sheet.palette.push_back(colours.numbers);
    }
    // This fill supplies the dividers, the margins round the digits and the empty places of a
    // short last row.
    sheet.indices.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height),
                         kSheetDividerIndex);

    // Runs on across sprites and is never reset: with two frames a sprite, frame 1 of sprite 3 is
    // frames[7]. It relies on each sprite of the layout having framesPerSprite rectangles.
    std::size_t next = 0;
    for (const SheetSprite& sprite : layout.sprites) {
        if (layout.numbers) {
            drawNumber(sheet, sprite.number, sprite.sprite, layout.scale);
        }
        for (const SheetRect& rect : sprite.frames) {
            drawFrame(sheet, rect, frames[next++], layout.scale);
        }
    }
    return sheet;
}

}  // namespace formats::image

#pragma once

#include "formats/Colour.h"
#include "formats/image/Image.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace formats::image {

// One frame as its 16 x 16 colour indices 0 to 3, row by row.
constexpr int kSheetFrameSide = 16;
using FrameIndices = std::array<std::uint8_t, kSheetFrameSide * kSheetFrameSide>;

// The divider between two sprites of a sheet is one pixel wide at 1x.
constexpr int kSheetDivider = 1;
constexpr int kDefaultSheetColumns = 4;

// A sprite's number, when the sheet shows numbers, stands in a band above
// its strip: digits of 3 x 5 pixels one pixel apart, with a pixel of
// divider colour all round, at 1x.
constexpr int kSheetDigitWidth = 3;
constexpr int kSheetDigitHeight = 5;
constexpr int kSheetNumberBand = kSheetDigitHeight + 2;

// The sheet's palette: the sprites' four colours, the divider's, then,
// with numbers, the numbers' colour.
constexpr int kSheetDividerIndex = 4;
constexpr int kSheetNumberIndex = 5;

struct SheetOptions {
    int columns = kDefaultSheetColumns;  // strips a row
    int scale = 1;                       // kMinScale..kMaxScale
    bool numbers = false;                // each sprite's catalogue index above its strip
};

struct SheetRect {
    int x = 0;  // left column, in the sheet's pixels
    int y = 0;  // top row
    int width = 0;
    int height = 0;

    friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

// Where one sprite lies: the whole strip of its frames, each frame, and the
// band of its number (empty without numbers).
struct SheetSprite {
    int sprite = 0;  // its place in the catalogue, 0 first
    SheetRect area;
    std::vector<SheetRect> frames;  // frame 0 first, left to right
    SheetRect number;
};

// A sheet of every sprite: each sprite's frames side by side as one strip,
// the strips in catalogue order, `columns` strips a row, left to right and
// then top to bottom, with a divider between neighbouring strips across and
// down, and with numbers a band above each strip. A last row that is not
// full leaves divider colour where strips would stand. Everything is
// enlarged `scale` times, dividers and numbers as well, so that a sheet at
// n is the sheet at 1x enlarged n times.
struct SheetLayout {
    int width = 0;
    int height = 0;
    int scale = 1;
    int columns = 0;  // strips a row, at most the number of sprites
    int rows = 0;
    int framesPerSprite = 0;
    bool numbers = false;
    std::vector<SheetSprite> sprites;  // catalogue order
};

// The layout of `sprites` sprites of framesPerSprite frames each (more
// columns than sprites make one row). Every count is at least 1 and the
// scale lies in kMinScale..kMaxScale; anything else throws
// std::invalid_argument, and a sheet wider or taller than the largest int
// throws std::length_error.
SheetLayout sheetLayout(int sprites, int framesPerSprite, const SheetOptions& options = {});

// The colours of a sheet: the frames' four, the divider's, and the numbers'
// (used only with numbers).
struct SheetColours {
    std::array<Argb, 4> frames{};
    Argb divider = 0;
    Argb numbers = 0;
};

// The sheet as a palette image: colours.frames for the colour indices 0 to
// 3 of the frames, the divider's colour at kSheetDividerIndex and, with
// numbers, the numbers' at kSheetNumberIndex. frames holds every sprite's
// frames, sprite by sprite in catalogue order, frame 0 first; a count other
// than the layout's or an index above 3 throws std::invalid_argument.
Image composeSheet(const SheetLayout& layout, std::span<const FrameIndices> frames, const SheetColours& colours);

}  // namespace formats::image

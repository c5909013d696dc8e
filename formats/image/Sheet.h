#pragma once

#include "Colour.h"
#include "Image.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// One frame as its 16 x 16 colour indices 0 to 3, row by row.
constexpr int kSheetFrameSide = 16;
using FrameIndices = std::array<std::uint8_t, kSheetFrameSide * kSheetFrameSide>;

// The divider between two sprites of a sheet is one pixel wide at 1x.
constexpr int kSheetDivider = 1;
constexpr int kDefaultSheetColumns = 4;

// The sheet's palette: the sprites' four colours, then the divider's.
constexpr int kSheetDividerIndex = 4;

struct SheetRect {
    int x = 0;  // left column, in the sheet's pixels
    int y = 0;  // top row
    int width = 0;
    int height = 0;

    friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

// Where one sprite lies: the whole strip of its frames, and each frame.
struct SheetSprite {
    int sprite = 0;  // its place in the catalogue, 0 first
    SheetRect area;
    std::vector<SheetRect> frames;  // frame 0 first, left to right
};

// A sheet of every sprite: each sprite's frames side by side as one strip,
// the strips in catalogue order, `columns` strips a row, left to right and
// then top to bottom, with a divider between neighbouring strips across and
// down. A last row that is not full leaves divider colour where strips
// would stand. Everything is enlarged `scale` times, dividers as well, so
// that a sheet at n is the sheet at 1x enlarged n times.
struct SheetLayout {
    int width = 0;
    int height = 0;
    int scale = 1;
    int columns = 0;  // strips a row, at most the number of sprites
    int rows = 0;
    int framesPerSprite = 0;
    std::vector<SheetSprite> sprites;  // catalogue order
};

// The layout of `sprites` sprites of framesPerSprite frames each, with
// `columns` strips a row (more columns than sprites make one row). Every
// count is at least 1 and scale lies in kMinScale..kMaxScale; anything else
// throws std::invalid_argument.
SheetLayout sheetLayout(int sprites, int framesPerSprite, int columns, int scale);

// The sheet as a palette image of five entries: colours[0..3] for the
// colour indices of the frames, then the divider's colour at
// kSheetDividerIndex. frames holds every sprite's frames, sprite by sprite
// in catalogue order, frame 0 first; a count other than the layout's or an
// index above 3 throws std::invalid_argument.
Image composeSheet(const SheetLayout& layout, std::span<const FrameIndices> frames, const std::array<Argb, 4>& colours,
                   Argb divider);

}  // namespace formats

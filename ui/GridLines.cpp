#include "ui/GridLines.h"

namespace ui {

namespace {

constexpr GridLine v(int position) { return {true, position, position == 64 ? kGridRed : kGridWhite}; }
constexpr GridLine h(int position) { return {false, position, position == 64 ? kGridRed : kGridWhite}; }

// The element indices follow the order in which the lines were laid down,
// not their positions.
constexpr std::array<GridLine, kGridLineCount> kGridLines = {
    v(8), v(16), v(24), v(32), v(40), v(48), v(56),          // 0-6
    h(16), h(8), h(24), h(32), h(40), h(48), h(56), h(112),  // 7-14
    h(104), h(96), h(88), h(80), h(64), h(72), h(120),       // 15-21
    v(112), v(104), v(96), v(88), v(80), v(72), v(64),       // 22-28
    v(120),                                                   // 29
};

}  // namespace

const std::array<GridLine, kGridLineCount>& gridLines() { return kGridLines; }

}  // namespace ui

#include "exchange/DisplayColours.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace exchange {
namespace {

using formats::Argb;
using formats::argb;

struct ColourCase {
    Argb pixel;
    std::optional<int> index;
};

TEST(ColourIndexOf, DisplayColoursGreysAndTransparency)
{
    const std::vector<ColourCase> cases = {
        // The editor's default display colours.
        {argb(0xFF, 0xFF, 0xFF), 0},
        {argb(0xFF, 0xC0, 0x80), 1},
        {argb(0xFF, 0x00, 0x00), 2},
        {argb(0x00, 0x00, 0x00), 3},
        // The greys, brightest first.
        {argb(0xAA, 0xAA, 0xAA), 1},
        {argb(0x55, 0x55, 0x55), 2},
        // Fully transparent is 0 whatever colour lies under it.
        {argb(0x00, 0x00, 0x00, 0), 0},
        {argb(0xFF, 0x00, 0x00, 0), 0},
        {argb(0x12, 0x34, 0x56, 0), 0},
        // Semi-transparent is refused, even over an allowed colour.
        {argb(0xFF, 0xFF, 0xFF, 254), std::nullopt},
        {argb(0x00, 0x00, 0x00, 1), std::nullopt},
        {argb(0xAA, 0xAA, 0xAA, 128), std::nullopt},
        // Near misses and other colours are refused, not rounded.
        {argb(0xFE, 0xFF, 0xFF), std::nullopt},
        {argb(0xAB, 0xAB, 0xAB), std::nullopt},
        {argb(0x54, 0x55, 0x55), std::nullopt},
        {argb(0xFF, 0xC0, 0x81), std::nullopt},
        {argb(0x80, 0xC0, 0xFF), std::nullopt},  // orange with red and blue swapped
        {argb(0x00, 0x00, 0xFF), std::nullopt},  // red with red and blue swapped
        {argb(0x00, 0xFF, 0x00), std::nullopt},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.pixel);
        EXPECT_EQ(colourIndexOf(c.pixel), c.index);
    }
}

TEST(DefaultColourTable, IsTheEditorsPaletteInIndexOrder)
{
    const std::vector<Argb> expected = {argb(0xFF, 0xFF, 0xFF), argb(0xFF, 0xC0, 0x80), argb(0xFF, 0x00, 0x00),
                                  argb(0x00, 0x00, 0x00)};
    EXPECT_EQ(defaultColourTable(), expected);
}

}  // namespace
}  // namespace exchange

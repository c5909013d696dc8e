// Where the window goes on a screen: centred where it fits, its top-left
// corner on the screen where it does not.
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// Each direction is settled on its own: at 427 x 341 the frame is too wide, so x is 0, yet y is
// still centred at (341 - 247) / 2 = 47.
TEST(WindowPlacement, CentredWhereItFitsAndItsTopLeftOnTheScreenWhereNot)
{
    const struct {
        const char* what;
        QSize frame;
        QRect available;
        // Centring rounds as QRect does. For 450 in 1023 the centre is 511, and 511 - 449 / 2
        // gives 287, where halving the spare 573 would give 286.
        QPoint at;
    } cases[] = {
        {"fits, rounded as a centred rectangle is", {449, 247}, {0, 0, 1024, 768}, {287, 260}},
        {"odd room, even frame", {450, 248}, {0, 0, 1023, 767}, {287, 260}},
        {"exactly as wide and tall", {449, 247}, {0, 0, 449, 247}, {0, 0}},
        {"free area below a panel, off the origin", {449, 247}, {100, 30, 800, 570}, {275, 191}},
        {"wider than the screen (scale 3 on 1280 x 1024)", {449, 247}, {0, 0, 427, 341}, {0, 47}},
        {"wider than the screen (scale 2 on 800 x 600)", {449, 247}, {0, 0, 400, 300}, {0, 26}},
        {"one pixel too wide", {449, 247}, {0, 0, 448, 768}, {0, 260}},
        {"taller than the free area", {449, 247}, {10, 40, 1024, 200}, {297, 40}},
        {"larger both ways, free area off the origin", {449, 247}, {1280, 24, 320, 216}, {1280, 24}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::centredPlace(c.frame, c.available), c.at) << c.what;
}

}  // namespace

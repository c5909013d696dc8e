/*
 * Drives painting on the sprite canvas of a real frmMain window: mouse events go in at canvas
 * points, and the tests compare core.Sprite, the canvas image, the screen or the ROM file with the
 * expected result. The frame is 64 bytes in four 16-byte tiles, top-left, top-right, bottom-left
 * and bottom-right, and a canvas cell of 8 by 8 pixels stands for one sprite pixel. A swatch has
 * to be clicked before a press, because the press carries only a position. Tests that read the
 * screen must first show the window, then process events.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Delivers the event straight to the widget and returns once it is handled, so results can be
// checked on the next line. No hit testing takes place, which lets a test hand over points beyond
// the widget's edge.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

void press(frmMain& window, QPointF at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(window.picSprite, QEvent::MouseButtonPress, at, button, button, modifiers);
    sendMouse(window.picSprite, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void selectColour(frmMain& window, int index)
{
    QTest::mouseClick(window.picPallette[std::size_t(index)], Qt::LeftButton);
}

// The canvas cell whose top-left corner is (x, y) is filled with one colour.
void expectCell(const frmMain& window, int x, int y, QColor colour)
{
    const QImage& image = window.picSprite->image();
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx) ASSERT_EQ(image.pixelColor(x + dx, y + dy), colour) << x + dx << "," << y + dy;
}

// Which bytes of the frame changed, as (index, old, new).
std::vector<std::tuple<int, int, int>> changedBytes(const modCore::SpriteFrame& before, const modCore::SpriteFrame& after)
{
    std::vector<std::tuple<int, int, int>> changes;
    // Goes through the bytes in ascending order, so expected lists must be sorted by index too.
    for (int i = 0; i < 64; ++i)
        if (before.byte(std::size_t(i)) != after.byte(std::size_t(i)))
            changes.emplace_back(i, before.byte(std::size_t(i)), after.byte(std::size_t(i)));
    return changes;
}

using Changes = std::vector<std::tuple<int, int, int>>;

TEST(Painting, PointsSetTwoPlaneBitsAndFillTheirCell)
{
    struct Case {
        float x, y;
        int colour;
        Changes changes;  // from the all-zero frame
        int cellX, cellY;
    };
    // Worked example: (63.9, 71.5) divided by 8 is sprite pixel (7, 8), which is row 0, column 7
    // of the bottom-left tile. That tile starts at byte 32, and each row takes two bytes, low
    // plane first. Colour 2 has only the high bit set, so byte 33 gains bit 7 - 7 = 0, giving
    // 0x01.
    const Case cases[] = {
        {70, 20, 1, {{20, 0, 0x80}}, 64, 16},                 // bit 7 of byte 20 set, byte 21 stays 0
        {0, 0, 3, {{0, 0, 0x80}, {1, 0, 0x80}}, 0, 0},
        {63, 10, 1, {{2, 0, 0x01}}, 56, 8},
        {64, 10, 2, {{19, 0, 0x80}}, 64, 8},
        {10, 64, 3, {{32, 0, 0x40}, {33, 0, 0x40}}, 8, 64},
        {127, 127, 3, {{62, 0, 0x01}, {63, 0, 0x01}}, 120, 120},
        {63.9f, 71.5f, 2, {{33, 0, 0x01}}, 56, 64},
        {0.5f, 127.99f, 1, {{46, 0, 0x80}}, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " colour " << c.colour);
        auto window = makeWindow();
        selectColour(*window, c.colour);
        press(*window, QPointF(c.x, c.y));
        EXPECT_EQ(changedBytes(modCore::SpriteFrame{}, window->core.Sprite), c.changes);
        expectCell(*window, c.cellX, c.cellY, ui::toQColor(window->picPallette[std::size_t(c.colour)]->backColor()));
    }
}

TEST(Painting, PointsOutsideTheCanvasChangeNothing)
{
    auto window = makeWindow();
    selectColour(*window, 3);
    const QImage blank = window->picSprite->image();
    // The canvas spans 0 up to but not including 128. The small negatives matter because
    // truncation towards zero would turn -0.01 into 0 and paint the first cell.
    for (QPointF at : {QPointF(-1, 5), QPointF(5, -0.5), QPointF(128, 5), QPointF(5, 128), QPointF(200, 300),
                       QPointF(-0.01, -0.01)}) {
        // Presses cannot land outside the widget, but a held button reports moves anywhere.
        sendMouse(window->picSprite, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        window->picSprite_MouseDown(1, 0, float(at.x()), float(at.y()));
    }
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
    EXPECT_TRUE(window->picSprite->image() == blank);
}

TEST(Painting, EveryButtonAndModifierPaintsAlike)
{
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::XButton1};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                               Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
    for (Qt::MouseButton button : buttons)
        for (Qt::KeyboardModifiers mods : modifiers) {
            // Each combination gets its own window: on a shared one, a combination that painted
            // nothing would pass on the bits left by the one before.
            auto window = makeWindow();
            selectColour(*window, 3);
            press(*window, QPointF(70, 20), button, mods);
            EXPECT_EQ(changedBytes(modCore::SpriteFrame{}, window->core.Sprite), (Changes{{20, 0, 0x80}, {21, 0, 0x80}}))
                << "button " << int(button) << " modifiers " << int(mods);
        }
}

// The bytes expected from the drag: x = 1 and x = 40 are columns 0 and 5 of the same tile row, so
// bits 7 and 2 make 0x84 in byte 0. (100, 90) is row 3, column 4 of the last tile, so byte 48 + 2
// * 3 = 54 gets bit 3, 0x08.
TEST(Painting, MovesPaintOnlyWithAButtonHeld)
{
    auto window = makeWindow();
    selectColour(*window, 1);
    const QImage blank = window->picSprite->image();
    sendMouse(window->picSprite, QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
    EXPECT_TRUE(window->picSprite->image() == blank);

    // A drag paints exactly the reported points, not the cells between them,
    // and keeps going after leaving the canvas and coming back.
    sendMouse(window->picSprite, QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton);
    sendMouse(window->picSprite, QEvent::MouseMove, QPointF(40, 1), Qt::NoButton, Qt::RightButton);
    sendMouse(window->picSprite, QEvent::MouseMove, QPointF(-20, 1), Qt::NoButton, Qt::RightButton);
    sendMouse(window->picSprite, QEvent::MouseMove, QPointF(300, 90), Qt::NoButton, Qt::RightButton);
    // The held buttons change in mid-drag from right to middle and left. The point must still
    // paint, so the button that began the drag must not matter.
    sendMouse(window->picSprite, QEvent::MouseMove, QPointF(100, 90), Qt::NoButton, Qt::MiddleButton | Qt::LeftButton);
    sendMouse(window->picSprite, QEvent::MouseButtonRelease, QPointF(100, 90), Qt::RightButton, Qt::NoButton);
    // Pixels (0,0), (5,0) in tile 0 and (12,11) in tile 3, row 3, column 4.
    EXPECT_EQ(changedBytes(modCore::SpriteFrame{}, window->core.Sprite), (Changes{{0, 0, 0x84}, {54, 0, 0x08}}));
    const QColor orange(255, 192, 128);
    expectCell(*window, 0, 0, orange);
    expectCell(*window, 40, 0, orange);
    expectCell(*window, 96, 88, orange);
    // (20, 4) lies between the press at x = 1 and the move to x = 40, so a line drawn between the
    // points would show here.
    EXPECT_EQ(window->picSprite->image().pixelColor(20, 4), blank.pixelColor(20, 4));
}

TEST(Painting, OverpaintingClearsBitsAndRepaintingTheSameColourStillFills)
{
    auto window = makeWindow();
    selectColour(*window, 3);
    press(*window, QPointF(9, 9));
    EXPECT_EQ(changedBytes(modCore::SpriteFrame{}, window->core.Sprite), (Changes{{2, 0, 0x40}, {3, 0, 0x40}}));
    const modCore::SpriteFrame painted = window->core.Sprite;

    // Same colour again: bytes unchanged, cell filled anew (drawn over first to see it).
    window->picSprite->fillBox(8, 8, 0x00123456);
    // The bytes do not change here, so a paint skipped for an unchanged pixel would leave the
    // foreign colour in the cell.
    press(*window, QPointF(9, 9));
    EXPECT_EQ(window->core.Sprite, painted);
    expectCell(*window, 8, 8, QColor(0, 0, 0));

    // Colour 0 has neither plane bit set, so it must clear both bits that colour 3 set. (15.9,
    // 15.9) still falls in the cell that starts at (8, 8).
    selectColour(*window, 0);
    press(*window, QPointF(15.9f, 15.9f));
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
    expectCell(*window, 8, 8, QColor(255, 255, 255));
}

TEST(Painting, AnEditedSwatchPaintsInItsNewColourWhileOldCellsKeepTheirs)
{
    auto window = makeWindow();
    selectColour(*window, 2);
    press(*window, QPointF(0, 0));
    window->hsG->setValue(128);
    press(*window, QPointF(8, 0));
    expectCell(*window, 0, 0, QColor(255, 0, 0));
    expectCell(*window, 8, 0, QColor(255, 128, 0));
    // The edit does not reach Palette, which still holds the default red.
    EXPECT_EQ(window->core.Palette[2], 0x0000FFu);
}

TEST(Painting, PaintedCellIsOnTheScreenOnceTheEventIsHandled)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    selectColour(*window, 3);
    QTest::mousePress(window->picSprite, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // 20 and 44 fall in the cells that start at 16 and 40, so the points read below, at 19 and 42,
    // lie inside them; 0 is the black of swatch 3.
    QTest::mouseMove(window->picSprite, QPoint(44, 20));
    QApplication::processEvents();
    EXPECT_EQ(screenPixel(window->picSprite, 19, 19), 0u);
    EXPECT_EQ(screenPixel(window->picSprite, 42, 19), 0u);
    QTest::mouseRelease(window->picSprite, Qt::LeftButton, Qt::NoModifier, QPoint(44, 20));
}

TEST(Painting, WhatReachesTheScreenIsTheCanvasImage)
{
    // The canvas repaints only what was filled; this compares the window as
    // the screen shows it, not a fresh rendering of the widget.
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->chkGrid->setChecked(false);
    QApplication::processEvents();

    // grabWindow counts from the window's corner, so the canvas origin is mapped there first. The
    // conversion to RGB32 is needed because QImages of different formats compare unequal.
    auto onScreen = [&window] {
        const QPoint origin = window->picSprite->mapTo(window.get(), QPoint(0, 0));
        return window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), 128, 128).toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QPointF points[] = {{3, 3}, {120, 5}, {64, 64}, {5, 125}, {127, 127}, {33.5, 90.25}};
    int colour = 0;
    for (QPointF at : points) {
        selectColour(*window, (colour++ % 3) + 1);
        press(*window, at);
        QApplication::processEvents();
        ASSERT_TRUE(onScreen() == window->picSprite->image()) << at.x() << "," << at.y();
    }
    // Painted cells far apart between two repaints all reach the screen.
    selectColour(*window, 3);
    press(*window, QPointF(1, 120));
    press(*window, QPointF(120, 1));
    QApplication::processEvents();
    EXPECT_TRUE(onScreen() == window->picSprite->image());
}

TEST(Painting, PaintingBeforeAnyRomEditsTheZeroFrameAndAReadDiscardsIt)
{
    TempRom rom;
    auto window = makeWindow();
    selectColour(*window, 3);
    press(*window, QPointF(100, 100));
    // Makes sure there is an edit to lose; without one, the comparison after the load would not
    // show that anything was discarded.
    EXPECT_NE(window->core.Sprite, modCore::SpriteFrame{});
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(0);
    QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
    const auto bytes = rom.bytes();
    // 786432 is where frame 0 of entry 0 starts.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(window->core.Sprite.byte(std::size_t(i)), bytes[786432 + std::size_t(i)]);
}

TEST(Painting, PaintThenSaveChangesExactlyThePaintedBitsInTheFile)
{
    TempRom rom;
    auto window = makeWindow();
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(24);  // base 796416
    QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
    QTest::mouseClick(window->cmdSpriteFwd, Qt::LeftButton);  // frame 1 at 796480
    const auto before = rom.bytes();

    selectColour(*window, 2);
    press(*window, QPointF(70, 20));     // tile 1, row 2, column 0: frame bytes 20, 21, bit 7
    selectColour(*window, 1);
    press(*window, QPointF(127, 127));   // tile 3, row 7, column 7: frame bytes 62, 63, bit 0
    QTest::mouseClick(window->cmdSave, Qt::LeftButton);

    auto expected = before;
    const std::size_t frame = 796480;
    // Colour 2 is high plane only, so bit 7 is cleared in the low byte 20 and set in the high byte
    // 21. Both steps are needed because the frame comes from the file and may already have bits
    // set there. Colour 1 below is the reverse, with bit 0.
    expected[frame + 20] = std::uint8_t(expected[frame + 20] & ~0x80);
    expected[frame + 21] = std::uint8_t(expected[frame + 21] | 0x80);
    expected[frame + 62] = std::uint8_t(expected[frame + 62] | 0x01);
    expected[frame + 63] = std::uint8_t(expected[frame + 63] & ~0x01);
    // Compares the whole file, so a byte changed outside the frame fails the test as well.
    EXPECT_EQ(rom.bytes(), expected);
}

}  // namespace

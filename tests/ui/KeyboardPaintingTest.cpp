// Choosing a colour and painting with the keyboard alone: Space or Enter on
// a swatch, the arrow keys and Space on the canvas.
#include "tests/support/window/WindowTestSupport.h"

#include "ui/CellCursor.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// Byte offset into the ROM image; the entry's first frame fills the 64 bytes from here, 786432 to
// 786495.
constexpr std::int64_t kHeroWalking = 786432;  // entry 0

// Looks up the focus widget again for every key, so repeated Tabs walk from stop to stop. Some
// widget must hold the focus, which is why the tests that use it start from activeWindow(). With
// times 0 it sends nothing.
void press(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Decodes the 64 bytes at offset as a frame. There is no range check: offset + 64 must not pass
// the end of rom.
modCore::SpriteFrame frameAt(const std::vector<std::uint8_t>& rom, std::int64_t offset)
{
    std::array<std::uint8_t, 64> bytes{};
    std::copy_n(rom.begin() + offset, 64, bytes.begin());
    return modCore::SpriteFrame::fromBytes(bytes);
}

// What the palette editor shows and holds, to compare two windows by.
std::string paletteState(const frmMain& w)
{
    // One string holds all of the state, so a failed comparison prints both windows' values side
    // by side.
    std::string state = "CurColor " + std::to_string(w.core.CurColor) + ", selected colour "
        + std::to_string(w.picForeColor->backColor()) + ", boxes " + w.txtR->text().toStdString() + " "
        + w.txtG->text().toStdString() + " " + w.txtB->text().toStdString() + ", swatches";
    for (const ui::PictureBox* swatch : w.picPallette) state += " " + std::to_string(swatch->backColor());
    for (const auto& entry : w.core.PaletteRGB)
        state += " " + std::to_string(entry.R) + "/" + std::to_string(entry.G) + "/" + std::to_string(entry.B);
    return state;
}

// Two windows get the same preparation, then one is worked by key and the other by mouse, and
// their palette states must match.
TEST(KeyboardPainting, SpaceOrEnterOnASwatchDoesWhatALeftClickDoes)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        for (std::size_t index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << "key " << key << " on swatch " << index);
            auto keyed = activeWindow();
            auto clicked = makeWindow();
            // An edited colour shows that the boxes are filled from the entry.
            for (frmMain* w : {keyed.get(), clicked.get()}) {
                // Selects the swatch, edits its green value, then selects a different one, so that
                // the choice under test has to change something. 3 - index never equals index: 0
                // pairs with 3, and 1 with 2.
                w->picPallette_MouseDown(int(index), 1, 0, 0, 0);
                w->txtG->setText(QStringLiteral("77"));
                w->picPallette_MouseDown(int(3 - index), 1, 0, 0, 0);
            }
            keyed->picPallette[index]->setFocus(Qt::TabFocusReason);
            press(key);
            QTest::mouseClick(clicked->picPallette[index], Qt::LeftButton);
            EXPECT_EQ(paletteState(*keyed), paletteState(*clicked));
            // Equal states alone would also pass if neither window had reacted.
            EXPECT_EQ(keyed->core.CurColor, index);
        }
}

TEST(KeyboardPainting, KeysThatAreNoClickChangeNoColour)
{
    auto window = activeWindow();
    const std::string before = paletteState(*window);
    // The selected colour box is no swatch; a swatch takes no other key, and
    // Space with a modifier is not the plain key.
    window->picForeColor->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    window->picPallette[2]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_A);
    press(Qt::Key_Space, 1, Qt::ControlModifier);
    EXPECT_EQ(paletteState(*window), before);
}

TEST(KeyboardPainting, ACellCursorShowsOnlyAfterAnArrowKeyAndOnlyWithTheFocus)
{
    auto window = activeWindow();
    frmMain& w = *window;
    ASSERT_EQ(QApplication::focusWidget(), w.picSprite);
    // Taken with the focus already on the canvas, so the focus mark is in this image and the later
    // one and drops out of the comparison.
    const QImage atStart = w.grab().toImage();
    const QImage canvasImage = w.picSprite->image();

    // Keys that are no arrow show nothing.
    press(Qt::Key_A);
    EXPECT_EQ(w.grab().toImage(), atStart);

    press(Qt::Key_Right);
    press(Qt::Key_Down, 2);
    EXPECT_EQ(w.cellCursor->cell(), QPoint(1, 2));
    const QImage withCursor = w.grab().toImage();
    // Cell (1, 2) starts at canvas point (8, 16), as each cell is 8 pixels square.
    const QRect cell(w.picSprite->mapTo(&w, QPoint(8, 16)), QSize(8, 8));
    int changed = 0, stray = 0;
    for (int y = 0; y < atStart.height(); ++y)
        for (int x = 0; x < atStart.width(); ++x)
            if (withCursor.pixel(x, y) != atStart.pixel(x, y)) ++(cell.contains(x, y) ? changed : stray);
    EXPECT_GT(changed, 0) << "no cursor on the cell";
    EXPECT_EQ(stray, 0) << "pixels outside the cursor's cell changed";
    // The cursor is a black outline with white just inside it, so one of the two stands out on
    // either a light or a dark cell.
    EXPECT_EQ(QColor(withCursor.pixel(cell.topLeft())), QColor(Qt::black));
    EXPECT_EQ(QColor(withCursor.pixel(cell.topLeft() + QPoint(1, 1))), QColor(Qt::white));
    EXPECT_EQ(w.picSprite->image(), canvasImage) << "the cursor went into the canvas's image";
    // Moving the cursor must not paint.
    EXPECT_EQ(w.core.Sprite, modCore::SpriteFrame{});

    // It leaves with the focus and comes back with it, on the same cell.
    w.cmdLoad->setFocus(Qt::TabFocusReason);
    const QImage unfocused = w.grab().toImage();
    // Only the cell is compared, because the focus marks elsewhere in the window have changed as
    // well.
    EXPECT_EQ(unfocused.copy(cell), atStart.copy(cell));
    w.picSprite->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.grab().toImage(), withCursor);
}

TEST(KeyboardPainting, TheArrowsStopAtTheCanvasEdges)
{
    auto window = activeWindow();
    // The steps build on each other: each starts at the cell where the one before it ended, and
    // "to" is the cell reached, not a distance. For example, Down 20 stops at row 15, and after
    // Left 4 the last step, Up 6, ends at row 9.
    const struct {
        Qt::Key key;
        int times;
        QPoint to;
    } steps[] = {
        {Qt::Key_Left, 1, {0, 0}},   {Qt::Key_Up, 3, {0, 0}},    {Qt::Key_Right, 15, {15, 0}}, {Qt::Key_Right, 1, {15, 0}},
        {Qt::Key_Down, 20, {15, 15}}, {Qt::Key_Left, 4, {11, 15}}, {Qt::Key_Up, 6, {11, 9}},
    };
    for (const auto& step : steps) {
        press(step.key, step.times);
        EXPECT_EQ(window->cellCursor->cell(), step.to) << "key " << step.key << " " << step.times << " times";
    }
}

TEST(KeyboardPainting, OnlyThePlainKeysMoveAndPaint)
{
    auto window = activeWindow();
    press(Qt::Key_Right, 2);
    // Qt adds KeypadModifier to keys from the numeric keypad, so an arrow with it must still count
    // as plain.
    press(Qt::Key_Down, 1, Qt::KeypadModifier);
    ASSERT_EQ(window->cellCursor->cell(), QPoint(2, 1));
    // The frame is blank, so painting with colour 3 would show up in the comparison below.
    window->picPallette_MouseDown(3, 1, 0, 0, 0);
    for (const Qt::KeyboardModifiers modifiers : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}) press(key, 1, modifiers);
    EXPECT_EQ(window->cellCursor->cell(), QPoint(2, 1));
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
}

TEST(KeyboardPainting, SpacePaintsTheCellAsAPressOfTheMouseThere)
{
    // The cells touch all four 8 x 8 tiles and both sides of the boundaries between them; the last
    // case paints with colour 0, which erases.
    const struct {
        int colour;
        QPoint cell;
    } cases[] = {{3, {0, 0}}, {1, {7, 1}}, {2, {8, 7}}, {1, {1, 8}}, {3, {15, 15}}, {0, {4, 4}}};
    auto keyed = activeWindow();
    auto clicked = makeWindow();
    // Both windows start from the same patterned frame, byte i being (i * 37 + 11) mod 256. A
    // blank frame would hide the colour 0 case: here pixel (4, 4) comes from bytes 8 and 9, 51 and
    // 88, and is not 0 beforehand.
    for (frmMain* w : {keyed.get(), clicked.get()}) w->core.Sprite = modCore::SpriteFrame::fromBytes([] {
        std::array<std::uint8_t, 64> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 37 + 11);
        return bytes;
    }());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " at cell " << c.cell.x() << ", " << c.cell.y());
        for (frmMain* w : {keyed.get(), clicked.get()}) w->picPallette_MouseDown(c.colour, 1, 0, 0, 0);
        keyed->picSprite->setFocus(Qt::TabFocusReason);
        const QPoint from = keyed->cellCursor->cell();
        // The cursor stays where the last case left it, so the arrows cover only the difference:
        // from (0, 0) to (7, 1) is Right 7 and Down 1. The first case needs no arrow, so Space
        // there paints the starting cell before any cursor has been shown.
        const QPoint by = c.cell - from;
        press(by.x() < 0 ? Qt::Key_Left : Qt::Key_Right, std::abs(by.x()));
        press(by.y() < 0 ? Qt::Key_Up : Qt::Key_Down, std::abs(by.y()));
        ASSERT_EQ(keyed->cellCursor->cell(), c.cell);
        press(Qt::Key_Space);
        // The offset keeps the click inside the cell and off the grid lines: cell (7, 1) is
        // clicked at (59, 13).
        QTest::mouseClick(clicked->picSprite, Qt::LeftButton, Qt::NoModifier, c.cell * 8 + QPoint(3, 5));
        EXPECT_EQ(keyed->core.Sprite, clicked->core.Sprite);
        // Checks the colour itself, since two windows that both failed to paint would still agree.
        EXPECT_EQ(keyed->core.Sprite.pixel(c.cell.x(), c.cell.y()), c.colour);
        EXPECT_EQ(keyed->picSprite->image(), clicked->picSprite->image());
    }
}

TEST(KeyboardPainting, AFramePaintedAndSavedWithTheKeyboardAloneLandsInTheRom)
{
    TempRom rom;
    auto window = activeWindow();
    frmMain& w = *window;
    w.dlgMain.setFileName(rom.path());
    w.cboSprite->setCurrentIndex(0);
    const auto before = rom.bytes();

    // From the canvas: Tab to "Load" and press it, on to swatch 3, choose it,
    // on round to the canvas, move to cell (3, 2) and paint it, then Alt+S.
    ASSERT_EQ(QApplication::focusWidget(), w.picSprite);
    // The Tab counts follow the window's tab order: 5 from the canvas to "Load", 5 on to swatch 3
    // and 8 back to the canvas, 18 stops in all. Adding or moving a tab stop changes them, and the
    // focus checks show where.
    press(Qt::Key_Tab, 5);
    ASSERT_EQ(QApplication::focusWidget(), w.cmdLoad);
    press(Qt::Key_Space);
    ASSERT_EQ(w.core.Sprite, frameAt(before, kHeroWalking));
    press(Qt::Key_Tab, 5);
    ASSERT_EQ(QApplication::focusWidget(), w.picPallette[3]);
    press(Qt::Key_Space);
    press(Qt::Key_Tab, 8);
    ASSERT_EQ(QApplication::focusWidget(), w.picSprite);
    press(Qt::Key_Right, 3);
    press(Qt::Key_Down, 2);
    press(Qt::Key_Space);
    modCore::SpriteFrame expected = frameAt(before, kHeroWalking);
    // The arguments are x, y and colour, matching the three Rights, two Downs and swatch 3 above.
    expected.setPixel(3, 2, 3);
    ASSERT_NE(expected, frameAt(before, kHeroWalking)) << "the fixture's pixel already has colour 3";
    ASSERT_EQ(w.core.Sprite, expected);
    // Painting changes only the frame in memory; the file must stay as it was until the save.
    ASSERT_EQ(rom.bytes(), before);
    // An access key clicks its button as a press and a release a moment later.
    int saves = 0;
    QObject::connect(w.cmdSave, &QPushButton::clicked, [&saves] { ++saves; });
    press(Qt::Key_S, 1, Qt::AltModifier);
    // Lets the event loop run in 10 ms slices until the click arrives, giving up after about 2
    // seconds.
    for (int waited = 0; saves == 0 && waited < 2000; waited += 10) QTest::qWait(10);
    ASSERT_EQ(saves, 1);

    auto after = rom.bytes();
    EXPECT_EQ(frameAt(after, kHeroWalking), expected);
    // Puts the original 64 bytes back into the copy, so that comparing the whole image tests just
    // the bytes outside the frame.
    std::copy_n(before.begin() + kHeroWalking, 64, after.begin() + kHeroWalking);
    EXPECT_EQ(after, before) << "bytes outside the frame changed";
}

}  // namespace

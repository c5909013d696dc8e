/*
 * Builds a main window with makeWindow() in each test and compares what it finds with literal
 * values: geometry, fonts, icon, palette, captions, grid and tab order. The window is made anew
 * each time, so no test leans on the state another left. Tests that grab pixels, measure the
 * window or send keys first show it and wait until it is exposed or active; the others read
 * properties of a window not yet shown. ASSERT guards the values that later lines dereference or
 * index, while EXPECT lets a test go on and report further differences.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "ui/AppIcon.h"
#include "ui/GridOverlay.h"
#include "ui/LineControl.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row of the layout table. Both names are Qt object names, and the position counts from the
// container's top-left corner, not the window's, because it is compared with geometry().
struct Placement {
    const char* name;
    const char* container;  // "client" for the window's client area
    int left, top, width, height;  // pixels
};

// The window design in pixels at 96 dots per inch.
const Placement kPlacements[] = {
    {"Frame1", "client", 8, 8, 145, 153},
    {"picSprite", "Frame1", 8, 16, 128, 128},
    {"Frame2", "client", 160, 8, 281, 153},
    {"picForeColor", "Frame2", 16, 16, 25, 57},
    {"picPallette(0)", "Frame2", 64, 16, 25, 57},
    {"picPallette(1)", "Frame2", 88, 16, 25, 57},
    {"picPallette(2)", "Frame2", 112, 16, 25, 57},
    {"picPallette(3)", "Frame2", 136, 16, 25, 57},
    {"hsR", "Frame2", 168, 16, 65, 9},
    {"txtR", "Frame2", 240, 16, 33, 17},
    {"hsG", "Frame2", 168, 40, 65, 9},
    {"txtG", "Frame2", 240, 40, 33, 17},
    {"hsB", "Frame2", 168, 64, 65, 9},
    {"txtB", "Frame2", 240, 64, 33, 17},
    {"chkGrid", "Frame2", 8, 96, 89, 17},
    {"cmdSave", "Frame2", 8, 120, 81, 25},
    {"lblAddress", "Frame2", 216, 128, 56, 14},
    {"Frame3", "client", 8, 168, 145, 49},
    {"cmdSpriteBwd", "Frame3", 8, 16, 49, 17},
    {"lblSpritePos", "Frame3", 62, 16, 21, 14},
    {"cmdSpriteFwd", "Frame3", 88, 16, 49, 17},
    {"Frame4", "client", 160, 168, 281, 49},
    {"lblEditor(0)", "Frame4", 8, 16, 49, 14},
    {"cboSprite", "Frame4", 64, 16, 153, 22},
    {"cmdLoad", "Frame4", 224, 16, 41, 22},
};

// The search by name goes through the whole widget tree, so finding a control does not show which
// frame holds it; the parent's name is checked for that. A missing control ends the test at its
// row, since the lines after it dereference the pointer.
TEST(Startup, EveryControlStandsAtItsPlaceInsideItsContainer)
{
    auto window = makeWindow();
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(p.container));
        EXPECT_EQ(control->geometry(), QRect(p.left, p.top, p.width, p.height));
    }
}

TEST(Startup, WindowHasFixedClientAreaCaptionFontAndIcon)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brimvale Sprite Editor"));
    // The size follows from kPlacements with a margin of 8: Frame2 ends at 160 + 281 = 441, which
    // gives 449, and Frame3 ends at 168 + 49 = 217, which gives 225.
    EXPECT_EQ(window->centralWidget()->size(), QSize(449, 225));
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height());
    EXPECT_EQ(window->size(), QSize(449, 225 + window->menuBar()->height()));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // QFontInfo describes the font that was really matched, where QFont would only repeat what was
    // asked for.
    const QFontInfo font(window->txtR->font());
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_FALSE(font.italic());
    // 56 is also the width of lblAddress in kPlacements, so an address of eight characters fills
    // the label exactly. Another font or size would cut the text or leave a gap.
    EXPECT_EQ(QFontMetrics(window->lblAddress->font()).horizontalAdvance(QStringLiteral("0x000000")), 56);

    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));
    const QImage icon = window->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    bool transparent = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() == 0) {
                transparent = true;
                continue;
            }
            // Apart from see-through pixels, the icon may use only three colours, the same as the
            // last three of the starting palette. White is not among them.
            const bool known = c == QColor(0, 0, 0) || c == QColor(255, 0, 0) || c == QColor(255, 192, 128);
            EXPECT_TRUE(known) << "icon pixel " << x << "," << y;
            // Drawn at double size: every pixel matches its 2 x 2 block.
            EXPECT_EQ(c, icon.pixelColor(x & ~1, y & ~1));
        }
    EXPECT_TRUE(transparent);
}

TEST(Startup, TheIconEnlargesItsSpriteToTheNearestPixelAtEverySize)
{
    const QImage sprite = ui::appIconImage(16);
    for (int size = 16; size <= 130; ++size) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        const QImage icon = ui::appIconImage(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Wrong pixels are counted and reported once for each size; a check on every pixel could
        // print up to 130 x 130 = 16900 failures.
        int wrong = 0;
        // Integer division picks the source pixel. At size 24, columns 0 and 1 read sprite column
        // 0, column 2 reads 32 / 24 = 1 and column 3 reads 48 / 24 = 2.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) wrong += icon.pixel(x, y) != sprite.pixel(x * 16 / size, y * 16 / size);
        EXPECT_EQ(wrong, 0);
    }
    const QList<QSize> sizes = makeWindow()->windowIcon().availableSizes();
    // The list is compared in order. The parentheses around it are needed because the macro would
    // otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {128, 128}}));
}

TEST(Startup, TheApplicationFontIsAsItWasOnceTheWindowIsMade)
{
    const QFont before = QApplication::font();
    auto window = makeWindow();
    EXPECT_EQ(QApplication::font(), before);
    // The mask records which font attributes were set explicitly. Font equality leaves it out, so
    // a changed mask would slip past the line above.
    EXPECT_EQ(QApplication::font().resolveMask(), before.resolveMask());
    // Every control shows the window's font, the text boxes made while the
    // application font stood in for it included.
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>()) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->font(), window->font());
    }
    // Without this the loop could pass for the wrong reason: if the window used the application
    // font, every control would match it anyway.
    EXPECT_NE(window->font().family(), before.family());
}

TEST(Startup, StateRightAfterStartUp)
{
    auto window = makeWindow();
    // Colours here hold red in the lowest byte: 0x80C0FF is red 255, green 192, blue 128, the
    // second triple below, and 0x0000FF is pure red.
    const modCore::SpritePalette palette = {0xFFFFFF, 0x80C0FF, 0x0000FF, 0x000000};
    EXPECT_EQ(window->core.Palette, palette);
    const modCore::RGBPalette rgb = {modCore::RGBTriple{255, 255, 255}, {255, 192, 128}, {255, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(window->core.PaletteRGB, rgb);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(window->picPallette[std::size_t(k)]->backColor(), palette[std::size_t(k)]);
    // Colour 0 is white, which is why the swatch, the three boxes and the three bars below all
    // stand at their full value.
    EXPECT_EQ(window->core.CurColor, 0);
    EXPECT_EQ(window->picForeColor->backColor(), 0xFFFFFFu);
    for (QLineEdit* box : {window->txtR, window->txtG, window->txtB}) EXPECT_EQ(box->text(), QStringLiteral("255"));
    for (QScrollBar* bar : {window->hsR, window->hsG, window->hsB}) {
        EXPECT_EQ(bar->value(), 255);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 255);
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 1);
    }
    EXPECT_TRUE(window->chkGrid->isChecked());
    EXPECT_EQ(window->chkGrid->text(), QStringLiteral("Gridlines"));
    // The window is not shown in this test, so the check asks whether a line is hidden rather than
    // whether it is visible.
    for (ui::LineControl* line : window->lnGrid) EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(window->lblAddress->text(), QStringLiteral("0x000000"));
    EXPECT_EQ(window->lblSpritePos->text(), QStringLiteral("0/0"));
    EXPECT_EQ(window->lblEditor[0]->text(), QStringLiteral("Sprite:"));
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
    EXPECT_TRUE(window->dlgMain.fileName().isEmpty());

    EXPECT_EQ(window->cboSprite->count(), 68);
    EXPECT_EQ(window->cboSprite->currentIndex(), -1);
    EXPECT_TRUE(window->cboSprite->currentText().isEmpty());
    EXPECT_FALSE(window->cboSprite->isEditable());
    EXPECT_EQ(window->cboSprite->itemText(0), QStringLiteral("0-Hero Walking"));
    // The number stored with an entry is no fixed multiple of its index: entry 41 lies 18816 above
    // entry 0 and entry 67 lies 30336 above it. Samples from the start, middle and end therefore
    // guard the table.
    EXPECT_EQ(window->cboSprite->itemData(0).toInt(), 786432);
    EXPECT_EQ(window->cboSprite->itemText(10), QStringLiteral("10-Girl"));
    EXPECT_EQ(window->cboSprite->itemData(41).toInt(), 805248);
    EXPECT_EQ(window->cboSprite->itemText(67), QStringLiteral("67-Note(1)"));
    EXPECT_EQ(window->cboSprite->itemData(67).toInt(), 816768);

    for (auto* button : {window->cmdSave, window->cmdLoad, window->cmdSpriteBwd, window->cmdSpriteFwd})
        EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(window->cmdSave->text(), QStringLiteral("&Save"));
    EXPECT_EQ(window->cmdLoad->text(), QStringLiteral("&Load"));
    EXPECT_EQ(window->cmdSpriteBwd->text(), QStringLiteral("<<"));
    EXPECT_EQ(window->cmdSpriteFwd->text(), QStringLiteral(">>"));
}

TEST(Startup, CanvasIsBlankUnderTheGrid)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage shown = window->picSprite->grab().toImage();
    // The reference is taken inside the first cell, clear of the lines. The loop thus proves that
    // the canvas has one even colour, whatever that colour is.
    const QColor blank = shown.pixelColor(3, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Lines fall on multiples of 8 from 8 to 120. Row and column 0 carry none, so they
            // must be blank except where a line crosses them.
            const bool onLine = (x % 8 == 0 && x > 0) || (y % 8 == 0 && y > 0);
            if (!onLine) {
                ASSERT_EQ(shown.pixelColor(x, y), blank) << x << "," << y;
            }
        }
    EXPECT_EQ(shown.pixelColor(64, 3), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(3, 64), QColor(255, 0, 0));
    // The tile dividers lie whole over the white lines they cross.
    for (int p = 8; p <= 120; p += 8) {
        EXPECT_EQ(shown.pixelColor(64, p), QColor(255, 0, 0)) << p;
        EXPECT_EQ(shown.pixelColor(p, 64), QColor(255, 0, 0)) << p;
    }
    EXPECT_EQ(shown.pixelColor(8, 3), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(3, 120), QColor(255, 255, 255));
}

TEST(Startup, GridLinesLieOnEveryCellBorder)
{
    auto window = makeWindow();
    // Element index: vertical, position, red. The element indices follow the
    // design's own numbering.
    const struct {
        int index;
        bool vertical;
        int position;
    } lines[] = {{0, true, 8},    {6, true, 56},    {28, true, 64},   {27, true, 72},  {22, true, 112},
                 {29, true, 120}, {8, false, 8},    {7, false, 16},   {13, false, 56}, {19, false, 64},
                 {20, false, 72}, {18, false, 80},  {14, false, 112}, {21, false, 120}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.index);
        ui::LineControl* line = window->lnGrid[std::size_t(l.index)];
        EXPECT_EQ(line->overlay().parentWidget(), window->picSprite);
        EXPECT_EQ(line->geometry(), l.vertical ? QRect(l.position, 0, 1, 128) : QRect(0, l.position, 128, 1));
        // A line at 64, the middle of the 128 pixels, is red because the low byte holds red; the
        // other lines are white.
        EXPECT_EQ(line->borderColor(), l.position == 64 ? 0x0000FFu : 0xFFFFFFu);
        EXPECT_EQ(line->index(), l.index);
        // The overlays lie over picSprite, so mouse events have to pass through them to reach the
        // canvas.
        EXPECT_TRUE(line->overlay().testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The set drops duplicates, so 30 entries need 30 different places, matching 15 inner borders
    // in each direction.
    QSet<QPair<bool, int>> all;
    for (ui::LineControl* line : window->lnGrid)
        all.insert({line->vertical(), line->vertical() ? line->geometry().x() : line->geometry().y()});
    EXPECT_EQ(all.size(), 30);
}

TEST(Startup, MenuBarHoldsTheCaptionsInOrder)
{
    auto window = makeWindow();
    const QList<QAction*> top = window->menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(top[0]->menu(), window->mnufile);
    EXPECT_EQ(top[1], window->mnuAbout);
    EXPECT_EQ(window->mnuAbout->text(), QStringLiteral("&About"));
    EXPECT_EQ(window->mnuAbout->menu(), nullptr);

    const QList<QAction*> file = window->mnufile->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0], window->mnuFileLoad);
    EXPECT_EQ(file[0]->text(), QStringLiteral("&Load Rom..."));
    EXPECT_EQ(file[1]->text(), QStringLiteral("&Save Rom..."));
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3]->text(), QStringLiteral("&Quit"));
    for (QAction* action : file + top) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
        // The ampersands in the captions give access keys only; no action, the separator included,
        // may carry a shortcut.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
}

TEST(Startup, TabMovesThroughTheDesignOrder)
{
    auto window = makeWindow();
    window->show();
    // Keyboard focus belongs to the active window. Without activation focusWidget() could be null,
    // and the loop dereferences it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    const QStringList expected = {"picSprite", "chkGrid", "cmdSpriteFwd", "cmdSpriteBwd", "cboSprite", "cmdLoad",
                                  "picForeColor", "picPallette(0)", "picPallette(1)", "picPallette(2)",
                                  "picPallette(3)", "hsR", "txtR", "hsG", "hsB", "txtG", "txtB", "cmdSave"};
    window->picSprite->setFocus();
    QStringList seen;
    // The name is noted before Tab is pressed, so 18 presses record 18 controls and the last one,
    // from cmdSave, has to wrap round to picSprite.
    for (int i = 0; i < expected.size(); ++i) {
        seen << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("picSprite"));
}

TEST(Startup, PickingAnEntryChangesNothing)
{
    auto window = makeWindow();
    window->cboSprite->setCurrentIndex(5);
    // Running the event loop briefly gives work queued by the new index a chance to happen before
    // the labels and the sprite are compared with their starting values.
    QTest::qWait(1);
    EXPECT_EQ(window->lblAddress->text(), QStringLiteral("0x000000"));
    EXPECT_EQ(window->lblSpritePos->text(), QStringLiteral("0/0"));
    EXPECT_EQ(window->core.Sprite, modCore::SpriteFrame{});
}

}  // namespace

/*
 * Drives the editor's main window through its grid check box and menu items, and compares its
 * widgets, the frame in memory and the ROM file before and after. Tests that need a ROM put a
 * temporary file's path straight into dlgMain, so no open dialog has to run. Menu actions run
 * inside collectMessages, whose result lists the message boxes that appeared; an empty list means
 * the action asked and told nothing. Snapshots must be taken before the action they are compared
 * across.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "ui/LineControl.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt's isVisible() is also false while a parent is hidden, so the count means something only once
// the window is shown.
int visibleLines(const frmMain& window)
{
    int count = 0;
    for (const ui::LineControl* line : window.lnGrid) count += line->isVisible() ? 1 : 0;
    return count;
}

TEST(Grid, CheckBoxHidesAndShowsAllLinesTogetherOverAnUntouchedDrawing)
{
    TempRom rom;
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(7);
    QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
    const modCore::SpriteFrame frame = window->core.Sprite;
    const QImage drawing = window->picSprite->image();
    // The canvas has 16 x 16 cells of 8 pixels, so 15 inner boundaries each way give 30 lines.
    EXPECT_EQ(visibleLines(*window), 30);
    // grab() renders the child widgets too, so it includes the grid lines, while image() returns
    // the drawing alone.
    const QImage withGrid = window->picSprite->grab().toImage();

    QTest::mouseClick(window->chkGrid, Qt::LeftButton);
    EXPECT_FALSE(window->chkGrid->isChecked());
    EXPECT_EQ(visibleLines(*window), 0);
    EXPECT_TRUE(window->picSprite->grab().toImage() == drawing) << "with the grid hidden only the drawing shows";

    QTest::mouseClick(window->chkGrid, Qt::LeftButton);
    EXPECT_EQ(visibleLines(*window), 30);
    const QImage shown = window->picSprite->grab().toImage();
    EXPECT_TRUE(shown == withGrid);
    // Lines at 64 are red because tiles meet there; those between cells, such as x = 120 or y = 8,
    // are white. The other coordinate, 10, lies on no line.
    EXPECT_EQ(shown.pixelColor(64, 10), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(10, 64), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(120, 10), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(10, 8), QColor(255, 255, 255));

    EXPECT_EQ(window->core.Sprite, frame);
    EXPECT_TRUE(window->picSprite->image() == drawing);
    EXPECT_EQ(window->lblSpritePos->text(), QStringLiteral("0/5"));
}

TEST(Grid, ClickingOnAGridLinePaintsThePixelBeneath)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->picPallette[3], Qt::LeftButton);
    // The red line at x = 64 lies on the first column of the top-right tile.
    const QPoint onLine = window->picSprite->mapTo(window.get(), QPoint(64, 3));
    // The click goes to whichever widget is topmost at that point, in its own coordinates, as a
    // real click would.
    QTest::mouseClick(window->childAt(onLine), Qt::LeftButton, Qt::NoModifier,
                      window->childAt(onLine)->mapFrom(window.get(), onLine));
    // Canvas point (64, 3) is pixel (8, 0), the first of the second tile, whose 16 bytes start at
    // 16. Colour 3 sets the leftmost bit, 0x80, in both bytes of that row.
    EXPECT_EQ(window->core.Sprite.byte(16), 0x80);
    EXPECT_EQ(window->core.Sprite.byte(17), 0x80);
}

TEST(Menus, AboutTextHasSevenLinesJoinedByCrLf)
{
    const QString text = frmMain::aboutText();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Brimvale Sprite Editor by:"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_EQ(lines[3], QStringLiteral("Any bugs, recomendations, requests:"));
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("@example.org")));
    EXPECT_TRUE(lines[6].contains(QStringLiteral("example.org")));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    // Seven parts mean six CR LF pairs, so exactly six of each character leaves no stray CR or LF
    // inside a line.
    EXPECT_EQ(text.count(QLatin1Char('\r')), 6);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
}

TEST(Menus, AboutShowsAModalInformationBox)
{
    auto window = makeWindow();
    window->show();
    const auto messages = collectMessages([&] { window->mnuAbout->trigger(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].title, QStringLiteral("Brimvale Sprite Editor"));
    EXPECT_EQ(messages[0].buttonCount, 1);
    // Shown as seven lines, with no CR left for the text layout to draw.
    EXPECT_FALSE(messages[0].text.contains(QLatin1Char('\r')));
    EXPECT_EQ(messages[0].text.split(QLatin1Char('\n')), frmMain::aboutText().split(QStringLiteral("\r\n")));
}

TEST(Menus, SaveRomItemDoesNothing)
{
    TempRom rom;
    auto window = makeWindow();
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(0);
    // Changes the frame in memory only, so that a save would have an edit to write.
    window->core.Sprite.byte(0) = 0x11;
    const auto before = rom.bytes();
    const auto messages = collectMessages([&] { window->mnuFileSave->trigger(); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(rom.bytes(), before);
    EXPECT_TRUE(window->isEnabled());
}

TEST(Menus, QuitAndTheCloseBoxEndWithoutAQuestionOrAWrite)
{
    // Each way out gets a fresh ROM and window, so the second pass inherits nothing from the
    // first.
    for (bool viaMenu : {true, false}) {
        SCOPED_TRACE(viaMenu ? "File > Quit" : "close box");
        TempRom rom;
        auto window = makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->dlgMain.setFileName(rom.path());
        window->cboSprite->setCurrentIndex(0);
        QTest::mouseClick(window->picSprite, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        const auto before = rom.bytes();

        const auto messages = collectMessages([&] {
            if (viaMenu)
                window->mnuFileQuit->trigger();
            else
                window->close();
        });
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(rom.bytes(), before);
    }
}

}  // namespace

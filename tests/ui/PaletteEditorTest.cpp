/*
 * Tests the colour editor of the main window, in which swatches, text boxes and scroll bars for
 * red, green and blue, and a foreground box have to agree. A left click on a swatch loads its
 * channels into the boxes and bars and copies its colour to the foreground. After that, a change
 * in a box or bar edits the selected swatch and its PaletteRGB entry, but leaves the foreground
 * alone until the next click. Packed colours keep red in the lowest byte, so 0x0000FF is pure red.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Replaces the whole text at once, as a paste over a selection does.
void pasteInto(QLineEdit* box, const QString& text)
{
    // The box skips the key-by-key states between the old text and the new one, which is why a
    // pasted "abc" ends as "0" while a typed one ends as "0bc".
    box->selectAll();
    box->insert(text);
}

// Replaces the whole text key by key, as a user types over a selection; each
// key raises its own change.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    // keyClicks with an empty string would send no key and leave the old text, so clearing takes a
    // Delete on the selection.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

void clickSwatch(frmMain& window, int index, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(window.picPallette[std::size_t(index)], button, Qt::NoModifier, QPoint(10, 20));
}

// The invariant the editor keeps after every event: the scroll bars follow
// the numbers in their boxes, and the selected swatch, PaletteRGB and the
// scroll bars agree.
void expectConsistent(const frmMain& window)
{
    // The box texts are not compared here, because a text such as "12.5" or "300" may stand beside
    // the whole number in the bar.
    const modCore::RGBTriple& entry = window.core.PaletteRGB[window.core.CurColor];
    EXPECT_EQ(window.hsR->value(), entry.R);
    EXPECT_EQ(window.hsG->value(), entry.G);
    EXPECT_EQ(window.hsB->value(), entry.B);
    EXPECT_EQ(window.picPallette[window.core.CurColor]->backColor(), modCore::colourFromRGB(entry.R, entry.G, entry.B));
}

TEST(PaletteEditor, LeftClickOnSwatchSelectsItAndFillsTheChannels)
{
    auto window = makeWindow();
    clickSwatch(*window, 2);
    EXPECT_EQ(window->core.CurColor, 2);
    EXPECT_EQ(window->picForeColor->backColor(), 0x0000FFu);
    EXPECT_EQ(window->txtR->text(), QStringLiteral("255"));
    EXPECT_EQ(window->txtG->text(), QStringLiteral("0"));
    EXPECT_EQ(window->txtB->text(), QStringLiteral("0"));
    EXPECT_EQ(window->hsR->value(), 255);
    EXPECT_EQ(window->hsG->value(), 0);
    EXPECT_EQ(window->hsB->value(), 0);
    // Selecting passes through mixed colours on the way but ends where it began.
    EXPECT_EQ(window->picPallette[2]->backColor(), 0x0000FFu);
    EXPECT_EQ(window->picPallette[0]->backColor(), 0xFFFFFFu);
    expectConsistent(*window);

    clickSwatch(*window, 1);
    EXPECT_EQ(window->picPallette[1]->backColor(), 0x80C0FFu);
    EXPECT_EQ(window->txtG->text(), QStringLiteral("192"));
    EXPECT_EQ(window->txtB->text(), QStringLiteral("128"));
    clickSwatch(*window, 3);
    EXPECT_EQ(window->picPallette[3]->backColor(), 0u);
    // Clicked or not, the swatches must hold their defaults. Filling the channels edits the
    // selected swatch on the way, so a value left over from the swatch before would show here.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(window->picPallette[std::size_t(k)]->backColor(), modCore::kDefaultPalette[std::size_t(k)]);
}

TEST(PaletteEditor, OtherButtonsOnSwatchChangeNothing)
{
    auto window = makeWindow();
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        clickSwatch(*window, 2, button);
        EXPECT_EQ(window->core.CurColor, 0);
        EXPECT_EQ(window->picForeColor->backColor(), 0xFFFFFFu);
        // Swatch 2 has green 0, so the box would read "0" if the click had selected it.
        EXPECT_EQ(window->txtG->text(), QStringLiteral("255"));
    }
}

TEST(PaletteEditor, MovingAScrollBarEditsTheSelectedSwatchOnly)
{
    auto window = makeWindow();
    clickSwatch(*window, 2);
    window->hsG->setValue(128);
    EXPECT_EQ(window->txtG->text(), QStringLiteral("128"));
    EXPECT_EQ(window->core.PaletteRGB[2], (modCore::RGBTriple{255, 128, 0}));
    EXPECT_EQ(window->picPallette[2]->backColor(), 0x0080FFu);
    // The foreground takes a swatch's colour on a click, so during an edit it stays, like Palette,
    // at the red from before.
    EXPECT_EQ(window->picForeColor->backColor(), 0x0000FFu);
    EXPECT_EQ(window->core.Palette[2], 0x0000FFu);

    // The arrow buttons step by one.
    window->hsB->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Blue sits in the third byte, so one step turns 0x0080FF into 0x0180FF.
    EXPECT_EQ(window->txtB->text(), QStringLiteral("1"));
    EXPECT_EQ(window->picPallette[2]->backColor(), 0x0180FFu);
    expectConsistent(*window);
}

TEST(PaletteEditor, DraggingTheThumbFollowsIt)
{
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clickSwatch(*window, 3);

    QScrollBar* bar = window->hsR;
    const QRect thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    ASSERT_TRUE(thumb.isValid());

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(thumb.center() + QPoint(20, 0)), bar->mapToGlobal(QPointF(thumb.center() + QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    // Read before the release, so the editor has to follow the thumb during the drag itself. The
    // value depends on the size of the bar, so it is checked against the box and the swatch, not
    // against a fixed number.
    const int during = bar->value();
    EXPECT_GT(during, 0);
    EXPECT_EQ(window->txtR->text(), QString::number(during));
    EXPECT_EQ(window->picPallette[3]->backColor(), modCore::colourFromRGB(std::uint32_t(during), 0, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, thumb.center() + QPoint(20, 0));
    expectConsistent(*window);
}

TEST(PaletteEditor, TextsFollowTheLeadingNumberRule)
{
    struct Case {
        bool typed;         // key by key, or pasted whole
        const char* text;
        int start;          // red before
        int red;            // red afterwards
        const char* shown;  // what the box shows afterwards
    };
    // The leading number is rounded half to even, 12.5 to 12 and 13.5 to 14, and held to 0 to 255.
    // The box is rewritten only when the bar's value changes: typing "13.5" takes the bar through
    // 1, 13 and 14, and the last change puts "14" in the box. Typing "12.5" ends on the 12 that
    // "12" had already set, so the text stays as typed.
    const Case cases[] = {
        {true, "07", 12, 7, "7"},
        {true, "12.4", 12, 12, "12.4"},
        {true, "12.5", 12, 12, "12.5"},
        {true, "13.5", 12, 14, "14"},
        {true, "", 40, 0, "0"},
        // The first key already drops the value to 0 and rewrites the box.
        {true, "abc", 40, 0, "0bc"},
        {false, "abc", 40, 0, "0"},
        {false, "12.5", 12, 12, "12.5"},
        {false, " 1 0", 0, 10, "10"},
        {false, "2e2", 0, 200, "200"},
        {false, "+33x", 0, 33, "33"},
        {false, "-5", 40, 0, "0"},
        {false, "-0.4", 40, 0, "0"},
        {false, "0x1F", 40, 0, "0"},
        {false, "300", 40, 255, "255"},
        {false, "1e9", 40, 255, "255"},
        {false, "99999999999999999999999", 7, 255, "255"},
        {false, "1e99999", 7, 255, "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? "typed " : "pasted ") + c.text);
        auto window = makeWindow();
        // Swatch 3 is black, so green and blue stay 0 and the packed colour checked below equals
        // the red value alone.
        clickSwatch(*window, 3);
        window->hsR->setValue(c.start);
        if (c.typed)
            typeInto(window->txtR, QString::fromLatin1(c.text));
        else
            pasteInto(window->txtR, QString::fromLatin1(c.text));
        EXPECT_EQ(window->hsR->value(), c.red);
        EXPECT_EQ(window->core.PaletteRGB[3].R, c.red);
        EXPECT_EQ(window->txtR->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(window->picPallette[3]->backColor(), std::uint32_t(c.red));
        expectConsistent(*window);
    }
}

TEST(PaletteEditor, OutOfRangeTextAtTheLimitStaysAsTypedButNeverOverflows)
{
    auto window = makeWindow();
    clickSwatch(*window, 2);  // red is already 255
    pasteInto(window->txtR, QStringLiteral("300"));
    EXPECT_EQ(window->txtR->text(), QStringLiteral("300"));
    EXPECT_EQ(window->hsR->value(), 255);
    // Without a limit, 300 is 0x12C, and its extra 0x100 would land in the green byte and turn 10
    // into 11.
    window->hsG->setValue(10);
    // Green is recomputed from all three boxes; "300" must not spill into it.
    EXPECT_EQ(window->picPallette[2]->backColor(), modCore::colourFromRGB(255, 10, 0));
    EXPECT_EQ(window->core.PaletteRGB[2], (modCore::RGBTriple{255, 10, 0}));
}

TEST(PaletteEditor, ReclickingAnEditedSwatchCopiesItsNewColourToTheForeground)
{
    auto window = makeWindow();
    clickSwatch(*window, 1);
    typeInto(window->txtB, QStringLiteral("40"));
    EXPECT_EQ(window->picForeColor->backColor(), 0x80C0FFu);
    // A click on the swatch that is already selected must still copy its colour: blue 40 is 0x28,
    // so the foreground goes from 0x80C0FF to 0x28C0FF.
    clickSwatch(*window, 1);
    EXPECT_EQ(window->picForeColor->backColor(), 0x28C0FFu);
    EXPECT_EQ(window->txtB->text(), QStringLiteral("40"));
    EXPECT_EQ(window->core.PaletteRGB[1], (modCore::RGBTriple{255, 192, 40}));

    // Back on swatch 0 the boxes show its values, and swatch 1 keeps its edit.
    clickSwatch(*window, 0);
    EXPECT_EQ(window->txtB->text(), QStringLiteral("255"));
    EXPECT_EQ(window->picPallette[1]->backColor(), 0x28C0FFu);
    EXPECT_EQ(window->picPallette[0]->backColor(), 0xFFFFFFu);
}

TEST(PaletteEditor, EditingAfterAnOddTextKeepsOtherSwatchesIntact)
{
    auto window = makeWindow();
    clickSwatch(*window, 0);
    pasteInto(window->txtG, QStringLiteral("254.5"));  // rounds to 254
    // The boxes hold 255, 254 and 255 from swatch 0 at this moment; if any of them stuck to swatch
    // 2, its plain red would change.
    clickSwatch(*window, 2);
    EXPECT_EQ(window->picPallette[0]->backColor(), modCore::colourFromRGB(255, 254, 255));
    EXPECT_EQ(window->picPallette[2]->backColor(), 0x0000FFu);
    expectConsistent(*window);
}

}  // namespace

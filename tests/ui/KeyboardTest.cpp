// The window as a keyboard user meets it: the colour scroll bars' keys, and
// a focus mark on every tab stop that shows where the focus is, clearly, on
// whatever colours the swatches have.
#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(Keyboard, ArrowKeysMoveAColourBarTheWayItReads)
{
    auto window = activeWindow();
    const struct {
        Qt::Key key;
        int from, to;
    } cases[] = {
        {Qt::Key_Right, 100, 101}, {Qt::Key_Up, 100, 101},  {Qt::Key_Left, 100, 99}, {Qt::Key_Down, 100, 99},
        {Qt::Key_PageUp, 100, 101}, {Qt::Key_PageDown, 100, 99},
        {Qt::Key_Home, 100, 0},    {Qt::Key_End, 100, 255}, {Qt::Key_Right, 255, 255}, {Qt::Key_Left, 0, 0},
    };
    for (QScrollBar* bar : {window->hsR, window->hsG, window->hsB})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << bar->objectName().toStdString() << " key " << c.key << " from " << c.from);
            bar->setValue(c.from);
            bar->setFocus();
            QTest::keyClick(bar, c.key);
            EXPECT_EQ(bar->value(), c.to);
        }
    // The change runs the palette editor's handling, as any change of the bar does.
    window->hsG->setValue(128);
    QTest::keyClick(window->hsG, Qt::Key_Right);
    EXPECT_EQ(window->txtG->text(), QStringLiteral("129"));
    EXPECT_EQ(window->core.PaletteRGB[0].G, 129);
}

TEST(Keyboard, TheWheelKeepsItsDirection)
{
    auto window = activeWindow();
    QScrollBar* bar = window->hsR;
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    // A notch towards the user moves a scroll bar on, as in other programs;
    // the step is the bar's large change, 1.
    for (const auto& [delta, to] : {std::pair{-120, 101}, std::pair{120, 99}}) {
        bar->setValue(100);
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        EXPECT_EQ(bar->value(), to) << delta;
    }
}

// A clear contrast, as the usual rule for focus marks and other non-text
// parts of a window has it: 3 to 1 between the relative luminances.
constexpr double kClearContrast = 3.0;

double luminance(QRgb colour)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(FocusContrast, FollowsTheUsualRule)
{
    EXPECT_DOUBLE_EQ(contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0);
    EXPECT_DOUBLE_EQ(contrast(qRgb(255, 0, 0), qRgb(255, 0, 0)), 1.0);
    // The style's own mark on a swatch's grey border stays well below it.
    EXPECT_LT(contrast(qRgb(159, 159, 159), qRgb(116, 139, 154)), 1.5);
    EXPECT_NEAR(contrast(qRgb(255, 255, 255), qRgb(118, 118, 118)), 4.54, 0.01);
}

// A tab stop, the band its mark must fill and what the mark must leave as
// it is, in window pixels.
struct TabStop {
    std::string name;
    QWidget* widget;
    QRect ring;       // the mark's band runs along the inside of this edge
    QRect keptClear;  // what the program colours
};

QRect inWindow(frmMain& window, QWidget* widget, QRect rect)
{
    return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
}

// Every tab stop in the window's tab order.
std::vector<TabStop> tabStops(frmMain& w)
{
    auto whole = [&w](QWidget* widget) { return inWindow(w, widget, widget->rect()); };
    std::vector<TabStop> stops;
    // The canvas has no border, and every pixel of it is the program's: its
    // mark lies in a band just around it.
    stops.push_back({"picSprite", w.picSprite, whole(w.picSprite).adjusted(-2, -2, 2, 2), whole(w.picSprite)});
    auto plain = [&](const char* name, QWidget* widget) { stops.push_back({name, widget, whole(widget), QRect()}); };
    auto colourBox = [&](std::string name, ui::PictureBox* box) {
        stops.push_back({std::move(name), box, whole(box), inWindow(w, box, box->contentsRect())});
    };
    // The check box's box touches its left edge: its mark lies around it, and
    // nothing of it changes with the focus, the toolkit's own highlight
    // included.
    stops.push_back({"chkGrid", w.chkGrid, whole(w.chkGrid).adjusted(-2, -2, 2, 2), whole(w.chkGrid)});
    plain("cmdSpriteFwd", w.cmdSpriteFwd);
    plain("cmdSpriteBwd", w.cmdSpriteBwd);
    plain("cboSprite", w.cboSprite);
    plain("cmdLoad", w.cmdLoad);
    colourBox("picForeColor", w.picForeColor);
    for (int i = 0; i < 4; ++i) colourBox("picPallette(" + std::to_string(i) + ")", w.picPallette[std::size_t(i)]);
    plain("hsR", w.hsR);
    plain("txtR", w.txtR);
    plain("hsG", w.hsG);
    plain("hsB", w.hsB);
    plain("txtG", w.txtG);
    plain("txtB", w.txtB);
    plain("cmdSave", w.cmdSave);
    return stops;
}

QList<QRect> controlPlaces(frmMain& w)
{
    QList<QRect> places;
    for (QWidget* child : w.findChildren<QWidget*>())
        if (child->objectName() != QStringLiteral("focusMark")) places << child->geometry();
    return places;
}

// What a focus mark shows against the same window without it: every pixel
// that changed lies in the stop's rectangle and outside what the program
// colours, and every place along each of its four edges has a pixel of clear
// contrast in the 2-pixel band inside that edge.
void expectClearMark(const TabStop& stop, const QImage& marked, const QImage& unmarked)
{
    SCOPED_TRACE(stop.name);
    ASSERT_EQ(marked.size(), unmarked.size());
    int strayPixels = 0, coveredPixels = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == unmarked.pixel(x, y)) continue;
            if (!stop.ring.contains(x, y)) ++strayPixels;
            if (stop.keptClear.contains(x, y)) ++coveredPixels;
        }
    EXPECT_EQ(strayPixels, 0) << "pixels outside the control changed";
    EXPECT_EQ(coveredPixels, 0) << "pixels of the program's colour changed";

    auto clearAt = [&](int x, int y) { return contrast(marked.pixel(x, y), unmarked.pixel(x, y)) >= kClearContrast; };
    const QRect& r = stop.ring;
    int faint = 0;
    // The outermost pixel of a corner lies on both edges' outer lines; the
    // places along an edge start next to it.
    for (int x = r.left() + 1; x < r.right(); ++x) {
        faint += !(clearAt(x, r.top()) || clearAt(x, r.top() + 1));
        faint += !(clearAt(x, r.bottom()) || clearAt(x, r.bottom() - 1));
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        faint += !(clearAt(r.left(), y) || clearAt(r.left() + 1, y));
        faint += !(clearAt(r.right(), y) || clearAt(r.right() - 1, y));
    }
    EXPECT_EQ(faint, 0) << "places along the edges of " << r.width() << " x " << r.height()
                        << " where the mark hardly shows";
}

// Shows the window, then checks the canvas's mark at start-up and every
// stop's mark as Tab goes round them all, in order, back to the canvas.
void expectEveryStopMarkedOnTheWay(frmMain& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const std::vector<TabStop> stops = tabStops(w);
    const QList<QRect> places = controlPlaces(w);

    // The window opens with the focus on the canvas, marked before any key.
    ASSERT_EQ(QApplication::focusWidget(), w.picSprite);
    const QImage atStart = w.grab().toImage();
    w.picSprite->clearFocus();
    const QImage unmarked = w.grab().toImage();
    expectClearMark(stops.front(), atStart, unmarked);

    w.picSprite->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i <= stops.size(); ++i) {
        const TabStop& stop = stops[i % stops.size()];
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), stop.widget) << "Tab did not reach " << stop.name;
        expectClearMark(stop, w.grab().toImage(), unmarked);
        EXPECT_EQ(controlPlaces(w), places) << "a control moved with the focus on " << stop.name;
    }
}

TEST(Keyboard, EveryTabStopShowsAClearFocusMarkOnEverySwatchColour)
{
    // Each swatch, and the selected colour, shows each of the four colours in
    // turn; the default palette holds white, light orange, red and black.
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(testing::Message() << "colours turned by " << turn);
        auto window = makeWindow();
        frmMain& w = *window;
        for (std::size_t k = 0; k < 4; ++k) w.picPallette[k]->setBackColor(modCore::kDefaultPalette[(k + turn) % 4]);
        w.picForeColor->setBackColor(modCore::kDefaultPalette[std::size_t(turn)]);
        expectEveryStopMarkedOnTheWay(w);
    }
}

TEST(Keyboard, TheFocusMarkShowsOnADarkDesktopToo)
{
    // The window's background and text colours are the system's: on a dark
    // desktop the controls are dark, and the mark must still stand out.
    auto window = makeWindow();
    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 45)}, {QPalette::WindowText, QColor(230, 230, 230)},
                                       {QPalette::Base, QColor(30, 30, 30)}, {QPalette::Text, QColor(230, 230, 230)},
                                       {QPalette::Button, QColor(55, 55, 55)}, {QPalette::ButtonText, QColor(230, 230, 230)},
                                       {QPalette::Light, QColor(75, 75, 75)}, {QPalette::Midlight, QColor(65, 65, 65)},
                                       {QPalette::Mid, QColor(40, 40, 40)}, {QPalette::Dark, QColor(20, 20, 20)},
                                       {QPalette::Shadow, QColor(0, 0, 0)}})
        dark.setColor(role, colour);
    window->setPalette(dark);
    expectEveryStopMarkedOnTheWay(*window);
}

TEST(Keyboard, AClickMarksASwatchAndTheMarkLeavesWithTheFocus)
{
    auto window = activeWindow();
    frmMain& w = *window;
    QWindow* handle = w.windowHandle();
    const QPointF at = w.picPallette[2]->mapTo(&w, QPointF(12, 28));
    for (const auto& [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        qt_handleMouseEvent(handle, at, handle->mapToGlobal(at), held, Qt::LeftButton, type, Qt::NoModifier, 0);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), w.picPallette[2]);
    ASSERT_EQ(w.core.CurColor, 2);
    const QImage marked = w.grab().toImage();
    w.picPallette[2]->clearFocus();
    const std::vector<TabStop> stops = tabStops(w);
    const auto swatch = std::find_if(stops.begin(), stops.end(), [&w](const TabStop& s) { return s.widget == w.picPallette[2]; });
    ASSERT_NE(swatch, stops.end());
    expectClearMark(*swatch, marked, w.grab().toImage());
}

}  // namespace
